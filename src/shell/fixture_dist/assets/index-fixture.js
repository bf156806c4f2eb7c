// A stand-in front end for the shell's own tests: it records every event the shell sends
// and shows that the page, its script and its style sheet were served.
window.__panelwrightEvents = [];
window.__panelwrightEvent = (name, payload) => {
  window.__panelwrightEvents.push({ name, payload });
};
const app = document.getElementById("app");
app.textContent = "Panelwright fixture — หน้าทดสอบ";
const note = document.createElement("p");
note.textContent =
  "This page stands in for the real front end while the shell is built and tested on its own. " +
  "It is served from the table of compressed files compiled into the program, like the real one, " +
  "and it keeps every event the program sends so that a test can read them back.";
app.append(note);
app.dataset.ready = "true";
