// The first script of every harness page: notes which names the global object
// has before any page script runs (see globalNames in harness.js).
"use strict";
window.zeltoGlobalsAtStart = Object.getOwnPropertyNames(window);
