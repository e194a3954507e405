// Debian's chromium, headless, spoken to over the DevTools protocol on a pipe (file
// descriptors 3 and 4, one JSON message per NUL-terminated chunk): no port, no npm packages.
import {spawn} from 'node:child_process';

export class Chromium {
  // `profile`: an empty folder of its own; `size`: [width, height] of the window.
  static async launch({profile, size = [1024, 600], program = 'chromium', extraArgs = []}) {
    const args = [
      '--headless=new',
      '--remote-debugging-pipe',
      `--user-data-dir=${profile}`,
      `--window-size=${size[0]},${size[1]}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // WebGL on the CPU: these machines have no GPU.
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      // Keep a real browser's rule: sound starts only after the player's first click or key.
      '--autoplay-policy=document-user-activation-required',
      // Containers often give /dev/shm no room or no write access; /tmp always works.
      '--disable-dev-shm-usage',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      ...extraArgs,
      'about:blank',
    ];
    const child = spawn(program, args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    const browser = new Chromium(child);
    await browser.send('Target.getTargets');  // answers once the browser is up
    return browser;
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = null;
    let buffered = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
        const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
        buffered = buffered.subarray(end + 1);
        this.receive(message);
      }
    });
    // A browser that dies at start-up resets its pipes; report its own words, not the reset.
    for (const pipe of [child.stdio[3], child.stdio[4]]) pipe.on('error', () => {});
    child.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk.toString()).slice(-4000);
    });
    child.on('exit', (code, signal) => {
      this.exited = `chromium exited (${signal || code}); its last words: ${this.stderr.trim()}`;
      for (const {reject} of this.waiting.values()) reject(new Error(this.exited));
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      if (!call) return;
      this.waiting.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error(this.exited));
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject, method});
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  onEvent(listener) {
    this.listeners.push(listener);
  }

  // A new tab, attached: returns a Page whose calls go to that tab.
  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    return new Page(this, sessionId);
  }

  async close() {
    if (this.exited) return;
    const gone = new Promise((resolve) => this.child.once('exit', resolve));
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await gone;
    clearTimeout(timer);
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.handlers = new Map();
    browser.onEvent((message) => {
      if (message.sessionId !== sessionId) return;
      for (const handler of this.handlers.get(message.method) || []) handler(message.params);
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  on(method, handler) {
    if (!this.handlers.has(method)) this.handlers.set(method, []);
    this.handlers.get(method).push(handler);
  }

  // Resolves with the next event `method` (after `action` has run, if given).
  async next(method, action, seconds = 60) {
    let handler;
    const arrived = new Promise((resolve) => {
      handler = resolve;
      this.on(method, (params) => {
        if (handler) handler(params);
        handler = null;
      });
    });
    if (action) await action();
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no ${method} within ${seconds} s`)), seconds * 1000);
    });
    try {
      return await Promise.race([arrived, late]);
    } finally {
      clearTimeout(timer);
    }
  }

  async evaluate(expression) {
    const {result, exceptionDetails} = await this.send('Runtime.evaluate', {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) {
      const text = exceptionDetails.exception?.description || exceptionDetails.text;
      throw new Error(`page script failed: ${text}`);
    }
    return result.value;
  }

  async screenshot() {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(data, 'base64');
  }

  async mouse(type, [x, y], extra = {}) {
    await this.send('Input.dispatchMouseEvent', {type, x, y, button: 'left', ...extra});
  }

  // A click as a mouse makes it: there, down, up.
  async click(point) {
    await this.mouse('mouseMoved', point, {button: 'none'});
    await this.mouse('mousePressed', point, {clickCount: 1, buttons: 1});
    await sleep(50);
    await this.mouse('mouseReleased', point, {clickCount: 1, buttons: 0});
  }

  // A key pressed and let go, as a keyboard sends it (`code` as in KeyboardEvent.code).
  async key(code, keyCode) {
    const key = {key: code, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode};
    await this.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...key});
    await sleep(50);
    await this.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
  }

  // A finger's tap, for the touch screens of phones.
  async tap([x, y]) {
    await this.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}]});
    await sleep(50);
    await this.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }

  // Button down, moved over `steps` moves a frame apart, released. `where()` resolves to
  // {from, to} and is asked again before every move, so the pointer follows what it drags.
  async drag(where, steps = 6) {
    const along = async (t) => {
      const {from, to} = await where();
      return [from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t];
    };
    const start = await along(0);
    await this.mouse('mouseMoved', start, {button: 'none'});
    await this.mouse('mousePressed', start, {clickCount: 1, buttons: 1});
    for (let i = 1; i <= steps; ++i) {
      await sleep(17);
      await this.mouse('mouseMoved', await along(i / steps), {buttons: 1});
    }
    await sleep(17);
    await this.mouse('mouseReleased', await along(1), {clickCount: 1, buttons: 0});
  }
}

export function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}
