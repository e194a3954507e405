// Measures the browser edition in headless Chromium: the download (raw, gzip, brotli), the
// time to main() and to the first drawn frame, and the frame time of a 3 x 3 board (level 39,
// the board alone as ?level=39 shows it), also drawn as the desktop's drawing benchmark draws.
//   node measure.mjs SITE_FOLDER [PICTURE.png]    (the board's picture, when asked)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {Chromium, sleep} from './chromium.mjs';
import {serveFolder} from './serve.mjs';

const site = process.argv[2];
if (!site) {
  console.error('usage: node measure.mjs SITE_FOLDER');
  process.exit(2);
}

const kB = (bytes) => (bytes / 1024).toFixed(0) + ' KiB';
let total = [0, 0, 0];
for (const name of ['quorbly.wasm', 'quorbly.js', 'quorbly.data', 'index.html']) {
  const bytes = fs.readFileSync(path.join(site, name));
  const gzip = zlib.gzipSync(bytes, {level: 9}).length;
  const brotli = zlib.brotliCompressSync(bytes).length;
  total = [total[0] + bytes.length, total[1] + gzip, total[2] + brotli];
  console.log(`size ${name}: ${kB(bytes.length)}, gzip ${kB(gzip)}, brotli ${kB(brotli)}`);
}
console.log(`size total: ${kB(total[0])}, gzip ${kB(total[1])}, brotli ${kB(total[2])}`);

const served = await serveFolder(site);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorbly-measure-'));
const browser = await Chromium.launch({profile});
try {
  const page = await browser.newPage();
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride',
                  {width: 1024, height: 600, deviceScaleFactor: 1, mobile: false});
  const probe = async () => JSON.parse(await page.evaluate(
      'typeof Module !== "undefined" && Module.calledRun ? Module.UTF8ToString(Module._quorbly_probe()) : "null"'));
  const until = async (what, seconds, test) => {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline) {
      const state = await probe();
      if (state && test(state)) return state;
      await sleep(100);
    }
    throw new Error(`no ${what} within ${seconds} s`);
  };

  await page.next('Page.loadEventFired', () => page.send('Page.navigate', {url: served.url + '?level=39'}), 60);
  await until('the board of level 39', 90, (s) => s.screen === 'other');
  await sleep(8000);  // the drop-in and the first settling
  const timings = await page.evaluate(`(() => {
    const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
    const recent = Module.quorblyFrameTimes.slice(-300).sort((a, b) => a - b);
    return {firstFrame: mark('quorbly-first-frame'), runtimeStart: mark('quorbly-main'),
            frameMedian: recent[recent.length >> 1], frameP95: recent[Math.floor(recent.length * 0.95)]};
  })()`);
  console.log(`page start to main(): ${timings.runtimeStart?.toFixed(0)} ms; to the first drawn frame: ${timings.firstFrame?.toFixed(0)} ms`);
  console.log(`board 3x3 (level 39), whole frame on the main thread (step + draw), last 300 frames: median ${timings.frameMedian.toFixed(2)} ms, p95 ${timings.frameP95.toFixed(2)} ms`);
  if (process.argv[3]) fs.writeFileSync(process.argv[3], await page.screenshot());
  for (let round = 0; round < 3; ++round) {
    const perFrame = await page.evaluate('Module._quorbly_time_drawing(200)');
    console.log(`board 3x3 (level 39) drawn and read back, 200 frames: ${perFrame.toFixed(2)} ms per frame`);
  }
} finally {
  await browser.close();
  served.server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
