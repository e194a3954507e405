// Plays the browser edition in headless Chromium as a player would: real mouse events on the
// canvas, from an empty browser profile. Steps: load the page; reach the main menu; start level
// 1 and win it with the recorded shots; reload and find the won level still won. Each step
// takes a screenshot; any console error, uncaught exception or failed request fails the run.
//
//   node drive.mjs --site DIR --shots FILE --pictures DIR [--profile DIR]
//
// FILE: the recorded shots of level 1 as JSON, [{"aim": [x, y]}, ...] with the release points
// in board points, as recordings keep them. Prints one
// line per step ("step NAME ok ..." or "step NAME FAILED: why") and a last line
// "measurements {...}"; exits 0 only when every step passed.
import fs from 'node:fs';
import path from 'node:path';
import {parseArgs} from 'node:util';

import {Chromium, sleep} from './chromium.mjs';
import {serveFolder} from './serve.mjs';

const {values: options} = parseArgs({
  options: {
    site: {type: 'string'},
    shots: {type: 'string'},
    pictures: {type: 'string'},
    profile: {type: 'string'},
    chromium: {type: 'string', default: 'chromium'},
  },
});
for (const required of ['site', 'shots', 'pictures']) {
  if (!options[required]) {
    console.error(`usage: node drive.mjs --site DIR --shots FILE --pictures DIR (missing --${required})`);
    process.exit(2);
  }
}
const shots = JSON.parse(fs.readFileSync(options.shots, 'utf8'));
fs.mkdirSync(options.pictures, {recursive: true});

class StepFailed extends Error {}

const problems = [];  // console errors and the like, as they come
const measurements = {};
let shotRetries = 0;
let audioAtLoad = 'unknown';

async function firstMenuFrame(page) {
  return page.evaluate('performance.getEntriesByName("quorbly-first-menu-frame")[0]?.startTime ?? null');
}

function watchForProblems(page) {
  page.on('Runtime.consoleAPICalled', (event) => {
    if (event.type !== 'error' && event.type !== 'assert') return;
    problems.push('console error: ' + event.args.map((a) => a.value ?? a.description).join(' '));
  });
  page.on('Runtime.exceptionThrown', (event) => {
    const details = event.exceptionDetails;
    problems.push('uncaught exception: ' + (details.exception?.description || details.text));
  });
  page.on('Log.entryAdded', (event) => {
    if (event.entry.level === 'error') {
      problems.push(`browser error: ${event.entry.text} ${event.entry.url || ''}`.trim());
    }
  });
}

function checkProblems() {
  if (problems.length) throw new StepFailed(problems.join('; '));
}

async function probe(page) {
  const text = await page.evaluate(
      'typeof Module !== "undefined" && Module.calledRun ? Module.UTF8ToString(Module._quorbly_probe()) : "null"');
  return JSON.parse(text);
}

// Polls the game until `test(state)` returns something; `what` says what was awaited.
async function waitFor(page, what, seconds, test) {
  const deadline = Date.now() + seconds * 1000;
  let state = null;
  while (Date.now() < deadline) {
    checkProblems();
    state = await probe(page);
    const result = state && (await test(state));
    if (result) return result;
    await sleep(100);
  }
  throw new StepFailed(`waited ${seconds} s for ${what}; the game last said ${JSON.stringify(state)}`);
}

async function picture(page, name) {
  const file = path.join(options.pictures, name + '.png');
  fs.writeFileSync(file, await page.screenshot());
  return file;
}

async function audioState(page) {
  return page.evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');
}

// From wherever start-up is to the main menu ready for a click: the story (skipped once it
// offers a skip button), the loading screen, the daily bonus, the rating prompt, new
// achievements. Returns the number of clicks made on the way.
async function reachMainMenu(page) {
  let clicks = 0;
  await waitFor(page, 'the main menu', 120, async (state) => {
    const buttons = state.buttons || {};
    if (state.screen === 'story' && buttons.skip) {
      await page.click(buttons.skip);
      ++clicks;
      await sleep(500);
    } else if (state.screen === 'achievements' && buttons.back) {
      await sleep(1000);
      await page.click(buttons.back);
      ++clicks;
      await sleep(500);
    } else if (state.screen === 'main' && !state.busy) {
      if (buttons.bonusOk) {
        await page.click(buttons.bonusOk);
        ++clicks;
        await sleep(700);
      } else if (buttons.promptCancel) {
        await page.click(buttons.promptCancel);
        ++clicks;
        await sleep(700);
      } else if (!state.dialog && buttons.play) {
        return state;
      }
    }
    return null;
  });
  return clicks;
}

async function startLevelOne(page) {
  const menu = await probe(page);
  // A finger's tap, as on a phone: touch input reaches the game as well as the mouse.
  await page.tap(menu.buttons.play);
  await waitFor(page, 'the stage map to start level 1', 60, (state) => state.screen === 'gameplay');
  return waitFor(page, 'the hero to stand ready on level 1', 90, async (state) => {
    if (state.offer && !state.offerBusy && state.buttons.noThanks) {
      await page.click(state.buttons.noThanks);
      await sleep(500);
    } else if (state.tutorial && !state.tutorialBusy) {
      await page.click([512, 300]);  // tutorial pages turn on a click anywhere
      await sleep(400);
    }
    return state.ready ? state : null;
  });
}

// The board is ready when it has stood still for a moment: the camera may glide a little after
// the hero stops.
async function waitForSteadyBoard(page, what) {
  let readySince = 0;
  return waitFor(page, what, 90, async (state) => {
    if (state.tutorial && !state.tutorialBusy) {
      await page.click([512, 300]);
      await sleep(400);
    }
    if (state.success) return state;
    if (!state.ready) {
      readySince = 0;
      return null;
    }
    readySince = readySince || Date.now();
    return Date.now() - readySince >= 500 ? state : null;
  });
}

async function playShots(page) {
  for (const [index, shot] of shots.entries()) {
    const before = await waitForSteadyBoard(page, `the hero to stand ready for shot ${index + 1}`);
    if (before.success) return before;
    const where = async () => {
      const drag = JSON.parse(await page.evaluate(
          `Module.UTF8ToString(Module._quorbly_probe_shot(${Number(shot.aim[0])}, ${Number(shot.aim[1])}))`));
      if (!drag) throw new StepFailed('no level runs to shoot in');
      return drag;
    };
    // A drag the game did not take as a shot (it began off the hero) is made again, as a
    // player would; the hero leaves at once when it is taken.
    let taken = false;
    for (let attempt = 1; attempt <= 3 && !taken; ++attempt) {
      await page.drag(where);
      const deadline = Date.now() + 2000;
      while (!taken && Date.now() < deadline) {
        const state = await probe(page);
        taken = !state.ready || state.success || state.score !== before.score;
        if (!taken) await sleep(100);
      }
      if (!taken) shotRetries += 1;
    }
    if (!taken) throw new StepFailed(`shot ${index + 1} was not taken after 3 drags`);
    const settled = await waitFor(page, `shot ${index + 1} to come to rest`, 120,
                                  (state) => state.success || state.dialog || state.ready ? state : null);
    if (settled.success) return settled;
  }
  const last = await probe(page);
  throw new StepFailed(`the recorded shots did not win level 1: ${JSON.stringify(last)}`);
}

async function step(name, run) {
  const started = Date.now();
  try {
    const detail = await run();
    checkProblems();
    console.log(`step ${name} ok (${((Date.now() - started) / 1000).toFixed(1)} s)${detail ? ': ' + detail : ''}`);
  } catch (error) {
    console.log(`step ${name} FAILED: ${error.message}`);
    throw error;
  }
}

const site = await serveFolder(options.site);
const profile = options.profile || fs.mkdtempSync(path.join(options.pictures, 'profile-'));
let browser;
let status = 0;
try {
  browser = await Chromium.launch({profile, program: options.chromium});
  const page = await browser.newPage();
  watchForProblems(page);
  await page.send('Runtime.enable');
  await page.send('Log.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride',
                  {width: 1024, height: 600, deviceScaleFactor: 1, mobile: false});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});

  await step('load', async () => {
    await page.next('Page.loadEventFired', () => page.send('Page.navigate', {url: site.url}), 60);
    await waitFor(page, 'the game to start', 60, (state) => state.screen !== 'none');
    audioAtLoad = await audioState(page);
    const file = await picture(page, '1-load');
    return `served at ${site.url}, audio ${audioAtLoad}, ${file}`;
  });

  await step('main-menu', async () => {
    const clicks = await reachMainMenu(page);
    measurements.firstMenuFrameMs = await firstMenuFrame(page);
    const file = await picture(page, '2-main-menu');
    return `first menu frame at ${Math.round(measurements.firstMenuFrameMs)} ms after ${clicks} clicks, ${file}`;
  });

  await step('level-1', async () => {
    const state = await startLevelOne(page);
    const file = await picture(page, '3-level-1');
    return `play tapped with a finger (touch events), the map started level 1, ready with score ${state.score}, ${file}`;
  });

  await step('audio', async () => {
    // Browsers keep sound off until the player's first click or tap, which must start it.
    if (audioAtLoad !== 'suspended') {
      throw new StepFailed(`the audio context was ${audioAtLoad} at load: the browser's rule was not in force`);
    }
    const state = await audioState(page);
    if (state !== 'running') throw new StepFailed(`the audio context is ${state} after the first clicks`);
    return 'suspended at load, running after the first click';
  });

  await step('win', async () => {
    const state = await playShots(page);
    await sleep(1500);  // the success dialog's entrance
    const file = await picture(page, '4-won');
    measurements.shotRetries = shotRetries;
    return `won with score ${state.score}, frontier ${state.frontier}, ${shotRetries} drags made again, ${file}`;
  });

  await step('saved', async () => {
    const state = await waitFor(page, 'the record to be stored in IndexedDB', 30, async (s) =>
        s.frontier >= 1 && (await page.evaluate('Module.quorblySaved() && Module.quorblyData.copies > 0')) ? s : null);
    return `frontier ${state.frontier} stored`;
  });

  await step('reload', async () => {
    await page.next('Page.loadEventFired', () => page.send('Page.reload', {ignoreCache: false}), 60);
    await waitFor(page, 'the game to start again', 60, (state) => state.screen !== 'none');
    await reachMainMenu(page);
    measurements.firstMenuFrameAfterReloadMs = await firstMenuFrame(page);
    const state = await probe(page);
    if (state.frontier < 1) {
      throw new StepFailed(`after the reload the record says frontier ${state.frontier}: the win was lost`);
    }
    const file = await picture(page, '5-after-reload');
    return `frontier ${state.frontier} after the reload, ${file}`;
  });

  await step('fullscreen', async () => {
    const fullscreen = () => page.evaluate('document.fullscreenElement ? document.fullscreenElement.id : "none"');
    await page.key('F11', 122);
    await sleep(1000);
    const on = await fullscreen();
    await page.key('F11', 122);
    await sleep(1000);
    const off = await fullscreen();
    if (on !== 'canvas' || off !== 'none') {
      throw new StepFailed(`F11 gave fullscreen ${on}, and again ${off}: expected canvas, then none`);
    }
    // A page of another shape: the canvas follows it, the game keeps its shape with bands.
    await page.send('Emulation.setDeviceMetricsOverride', {width: 800, height: 800, deviceScaleFactor: 1, mobile: false});
    await sleep(1500);
    const size = await page.evaluate('Module.canvas.width + "x" + Module.canvas.height');
    if (size !== '800x800') throw new StepFailed(`the canvas is ${size} on an 800 x 800 page`);
    const file = await picture(page, '6-square-page');
    return `F11 in and out of fullscreen, canvas ${size} on a square page, ${file}`;
  });
} catch (error) {
  status = 1;
  if (!(error instanceof StepFailed)) console.log(`error: ${error.stack || error.message}`);
} finally {
  console.log('measurements ' + JSON.stringify(measurements));
  if (browser) await browser.close();
  site.server.close();
  if (!options.profile) fs.rmSync(profile, {recursive: true, force: true});
}
process.exit(status);
