import os, time
from zelto_e2e.app import Profile

def test_explore(zelto, standin, opened, revealed, screen):
    profile = Profile.fresh("explore")
    app = zelto.start(profile=profile)
    page = app.wait_page()
    def step(name, script, wait=3):
        print("=== ", name)
        m = standin.reports.mark()
        try:
            print("result:", page.run(script, timeout=5))
        except Exception as e:
            print("run error", e)
        time.sleep(wait)
    S = standin.host
    step("same-origin download attr", "const a=document.createElement('a');a.href='/download/attachment?name=same.txt';a.download='x.txt';document.body.append(a);a.click();return 1")
    step("same-origin download attr redirect", "const a=document.createElement('a');a.href='/download/redirect?to=https://files.example/download/attachment%3Fname%3Dred.txt';a.download='';document.body.append(a);a.click();return 1")
    step("cross-origin download attr", "const a=document.createElement('a');a.href='https://files.example/download/attachment?name=cross.txt';a.download='';document.body.append(a);a.click();return 1")
    step("attachment text via location", "location.href='/download/attachment?name=att.txt';return 1")
    step("pdf iframe", "const f=document.createElement('iframe');f.src='/download/sample.pdf';document.body.append(f);await new Promise(r=>f.onload=r);return String(f.contentDocument && f.contentDocument.contentType)")
    step("profile", "location.href='/download/attachment?name=.profile';return 1")
    step("short", "location.href='/download/short?name=short.bin';return 1")
    step("unknown", "location.href='/download/unknown';return 1")
    step("blob download", "const a=document.createElement('a');a.href=URL.createObjectURL(new Blob(['hi']));a.download='blob.txt';document.body.append(a);a.click();return 1")
    print(os.listdir(os.path.join(profile.home, "Downloads")))
    print("opened", opened.entries())
    print("revealed", revealed.entries())
    print(app.stderr())
    assert False
