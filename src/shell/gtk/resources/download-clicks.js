// Runs in an isolated script world of every frame, before the page's own scripts. It tells the
// shell about each click on a link with a download attribute, with the link's resolved address,
// so that the shell can turn the navigation that follows into a download even where the engine
// would not (a link to another origin). The page cannot reach this world's message handler, and
// it learns nothing from this script; at most it can make a link with a download attribute do
// what such a link does.
"use strict";

(() => {
  const handler = window.webkit.messageHandlers.zeltoDownloadClick;

  // The element whose activation the click triggers: the innermost link in the event's path.
  function activatedLink(event) {
    for (const node of event.composedPath()) {
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        return node.hasAttribute("href") ? node : null;
      }
    }
    return null;
  }

  // The attribute's file name counts only for a link to the document's own origin, as in the
  // HTML Standard; a page does not get to name another site's file.
  function proposedName(link) {
    try {
      return new URL(link.href).origin === window.location.origin ? link.download : "";
    } catch {
      return "";
    }
  }

  // Capture phase on the window, registered before any page script: the page cannot keep this
  // listener from seeing a click.
  window.addEventListener(
    "click",
    (event) => {
      const link = activatedLink(event);
      if (link !== null && link.hasAttribute("download")) {
        handler.postMessage({ href: link.href, name: proposedName(link) });
      }
    },
    true,
  );
})();
