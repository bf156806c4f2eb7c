// A stand-in front end for the shell's own tests: it records every event the shell sends
// and shows that the page, its script and its style sheet were served.
window.__panelwrightEvents = [];
window.__panelwrightEvent = (name, payload) => {
  window.__panelwrightEvents.push({ name, payload });
};
const app = document.getElementById("app");
app.textContent = "Panelwright fixture — หน้าทดสอบ";
app.dataset.ready = "true";
