// The teacher's side of the class test: the collaboration server's teacher's page in headless
// Chromium (Debian's, found in PATH) driven by playwright-core. Prints one line per step
// reached ("GROUP <id>", "JOINED", "READY", "WON", "NEXT", "PAUSED", "ENDED", then "DONE"); any
// failure prints "FAIL <reason>" and exits with 1.
//   node drive.js --url http://127.0.0.1:P/ --username NAME --password PW --students a,b,c,d
//                 [--questions ID,ID] [--win-every-question] [--wait-file FILE]
// --questions picks the group's two questions (the first two offered otherwise);
// --win-every-question waits for the class to send and win the second question too ("WON 2").
// --wait-file: the teacher moves on (next question, then pause) only once FILE holds "1", then
// "2" — the test writes them when every game shows the round's end.
"use strict";
const fs = require("fs");
const path = require("path");
const { chromium } = require("playwright-core");

function option(name) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : "";
}
function say(line) {
  process.stdout.write(line + "\n");
}
function onPath(program) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const file = path.join(dir, program);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch (e) {}
  }
  return "";
}

async function waitForFile(step) {
  const file = option("--wait-file");
  if (!file) return;
  const end = Date.now() + 60000;
  for (;;) {
    let text = "";
    try {
      text = fs.readFileSync(file, "utf8");
    } catch (e) {}
    if (text.includes(String(step))) return;
    if (Date.now() > end) throw new Error("the test never said " + step + " in the wait file");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function main() {
  const executablePath = onPath("chromium");
  if (!executablePath) throw new Error("chromium is not installed");
  const students = option("--students").split(",");
  const browser = await chromium.launch({ executablePath, headless: true, args: ["--no-sandbox", "--disable-gpu"] });
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(30000);
    await page.goto(option("--url"));
    await page.fill("#username", option("--username"));
    await page.fill("#password", option("--password"));
    await page.click("#login-button");
    await page.waitForSelector("#desk:not([hidden])");

    // A group of the students with the first two questions offered.
    await page.fill("#group-name", "Class");
    await page.waitForSelector("#group-questions option");
    const values = option("--questions")
      ? option("--questions").split(",")
      : await page.$$eval("#group-questions option", (options) => options.slice(0, 2).map((o) => o.value));
    await page.selectOption("#group-questions", values);
    await page.fill("#group-students", students.join(", "));
    await page.click("#create-group");
    await page.waitForSelector(".group");
    const id = (await page.getAttribute(".group", "id")).slice("group-".length);
    say("GROUP " + id);
    const column = (n, text) =>
      page.waitForFunction(
        ([id, n, text, count]) => {
          const cells = [...document.querySelectorAll(`#group-${id} tr[id^=member] td:nth-child(${n})`)];
          return cells.length === count && cells.every((td) => td.textContent === text);
        },
        [id, n, text, students.length]);
    const state = (text) => page.waitForFunction(([id, text]) => document.getElementById("state-" + id).textContent.includes(text), [id, text]);

    await page.click("#invite-" + id);
    await column(2, "online");
    await column(3, "yes");
    say("JOINED");
    await page.click("#start-" + id);
    await state("IN_GAME");
    await column(4, "ready");
    say("READY");
    await state("WON");
    say("WON");
    await waitForFile(1);
    await page.click("#next-" + id);
    await state("question 2 of 2");
    say("NEXT");
    if (process.argv.includes("--win-every-question")) {
      await column(4, "ready");
      say("READY 2");
      await state("WON");
      say("WON 2");
      await waitForFile(2);
    }
    await page.click("#pause-" + id);
    await state("paused");
    say("PAUSED");
    await page.click("#end-" + id);
    await state("ENDED");
    say("ENDED");
  } finally {
    await browser.close();
  }
}

main().then(
  () => say("DONE"),
  (e) => {
    say("FAIL " + String(e.message).split("\n")[0]);
    process.exit(1);
  });
