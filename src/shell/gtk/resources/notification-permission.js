// Runs in the page's own world of every frame, before the page's scripts.
//
// WORKAROUND: WebKit (2.50) resolves Notification.requestPermission() with "denied" when it is
// not called during a user gesture, even where the permission is already decided and no prompt
// would be shown: it checks for the gesture before it looks at the decision
// (Source/WebCore/Modules/notifications/Notification.cpp, Notification::requestPermission). The
// shell decides the service's permission in advance, so the service must get "granted" at once,
// as the Notifications API and every other engine answer a decided permission. This answers with
// the decided permission and leaves the undecided one ("default") to WebKit, gesture rule and
// all. It adds no name to the page and changes nothing else.
//
// Delete this when WebKit answers a decided permission without a gesture: then
// Notification.requestPermission() outside a gesture resolves "granted" on the service without it.
"use strict";

(() => {
  if (typeof Notification !== "function" || typeof Notification.requestPermission !== "function") {
    return; // not a secure context: the page has no notifications to ask for
  }
  const ask = Notification.requestPermission;
  const permission = Object.getOwnPropertyDescriptor(Notification, "permission");
  const decided = () => (permission && permission.get ? permission.get.call(Notification) : Notification.permission);

  // A method, like the engine's own: no prototype, and a length of 0.
  const { requestPermission } = {
    requestPermission(...args) {
      const state = decided();
      if (state === "default") return Reflect.apply(ask, this, args);
      const callback = args[0];
      if (typeof callback === "function") setTimeout(() => callback(state), 0);
      return Promise.resolve(state);
    },
  };
  Object.defineProperty(Notification, "requestPermission", {
    ...Object.getOwnPropertyDescriptor(Notification, "requestPermission"),
    value: requestPermission,
  });
})();
