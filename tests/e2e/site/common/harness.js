// Page side of the end-to-end harness, served on every host of the stand-in.
// Load it after /__env.js. It reports to the stand-in (POST /__report on the
// service host, CORS open, so frames of other origins report too), and runs
// the scripts that the tests queue for this page instance (long poll on
// /__command of its own origin).
//
// Every report carries: type, page (this page instance's id), href, top
// (whether this is the top-level document) and the fields of the report.
"use strict";

(() => {
  const env = window.zeltoEnv;
  const pageId = crypto.randomUUID();
  const reportUrl = `https://${env.serviceHost}/__report`;
  const isTop = window === window.top;

  function report(type, fields = {}) {
    const body = JSON.stringify({ type, page: pageId, href: location.href, top: isTop, ...fields });
    return fetch(reportUrl, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body,
      keepalive: true,
    }).catch(() => {});
  }

  function describeError(reason) {
    return {
      text: String(reason),
      message: reason !== null && typeof reason === "object" && "message" in reason ? String(reason.message) : null,
      isError: reason instanceof Error,
    };
  }

  function within(promise, ms) {
    let timer;
    const expired = new Promise((resolve) => {
      timer = setTimeout(() => resolve({ outcome: "no-answer", afterMs: ms }), ms);
    });
    return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
  }

  // Sends one message on the page-to-native bridge and describes the answer.
  async function bridgeRequest(message, timeoutMs = 5000) {
    const handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || !handlers.zelto) return { outcome: "no-bridge" };
    const attempt = (async () => {
      try {
        const value = await handlers.zelto.postMessage(message);
        return { outcome: "resolved", value: value === undefined ? null : String(value) };
      } catch (reason) {
        return { outcome: "rejected", ...describeError(reason) };
      }
    })();
    return within(attempt, timeoutMs);
  }

  // Names on the global object, split by who put them there:
  // - injected: present before the page's first script, and not on a
  //   pristine global of the same origin (a fresh about:blank frame);
  // - pageDefined: added by the page's own scripts.
  function globalNames() {
    const frame = document.createElement("iframe");
    frame.style.display = "none";
    frame.src = "about:blank";
    document.documentElement.appendChild(frame);
    const pristine = new Set(Object.getOwnPropertyNames(frame.contentWindow));
    frame.remove();
    const before = new Set(window.zeltoGlobalsAtStart || []);
    const now = Object.getOwnPropertyNames(window);
    const webkit = window.webkit;
    const handlers = webkit && webkit.messageHandlers;
    return {
      injected: [...before].filter((name) => !pristine.has(name)),
      pageDefined: now.filter((name) => !before.has(name)),
      all: now,
      enumerable: (() => {
        const names = [];
        for (const name in window) names.push(name);
        return names;
      })(),
      webkitKeys: webkit ? Object.getOwnPropertyNames(webkit) : null,
      messageHandlerKeys: handlers ? Object.getOwnPropertyNames(handlers) : null,
    };
  }

  function sizeFields() {
    return { width: window.innerWidth, height: window.innerHeight, dpr: window.devicePixelRatio };
  }

  // Polls for scripts queued by the tests; each one runs as the body of an
  // async function, and its result (or error) is reported as "result".
  async function listen() {
    const AsyncFunction = (async () => {}).constructor;
    for (;;) {
      let command;
      try {
        const response = await fetch(`/__command?page=${pageId}`, { cache: "no-store" });
        if (response.status !== 200) continue;
        command = await response.json();
      } catch (e) {
        await new Promise((resolve) => setTimeout(resolve, 500));
        continue;
      }
      try {
        const value = await new AsyncFunction(command.script).call(window);
        await report("result", { id: command.id, ok: true, value: value === undefined ? null : value });
      } catch (error) {
        await report("result", { id: command.id, ok: false, error: describeError(error) });
      }
    }
  }

  window.zeltoTest = Object.freeze({
    pageId,
    report,
    bridgeRequest,
    globalNames,
    sizeFields,
    describeError,
  });

  function started() {
    report("load", { title: document.title, onLine: navigator.onLine, userAgent: navigator.userAgent, ...sizeFields() });
    listen();
  }
  if (document.readyState === "complete") started();
  else window.addEventListener("load", started, { once: true });
  window.addEventListener("resize", () => report("size", sizeFields()));
})();
