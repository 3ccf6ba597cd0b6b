#!/usr/bin/env node
// The web build in a real browser: Debian's chromium, headless, with its software GL.
//
//   node web/test/browser_test.cjs BUILD_DIR OUT_DIR
//
// BUILD_DIR holds ramkart.html/.js/.wasm/.data; OUT_DIR gets the screenshot, the console logs
// and figures.json. The test
//   1. opens ramkart.html?autoplay&races=1&seed=7 at 720x1280 and waits for the race summary
//      line on the console, timing the first race frame and the frame rate, and takes a
//      screenshot mid-race that must show the race (many colours, no single one covering it);
//   2. opens it again in a fresh profile: the same line, apart from wall_ms;
//   3. opens the page again in the first profile: the save written by the first race is read
//      back (the game's save file after start-up holds the same progress); the window turns to
//      landscape meanwhile and the canvas follows;
//   4. breaks the save in IndexedDB: the game keeps it aside as prefs.json.corrupt and starts
//      with defaults, as on the desktop;
//   5. opens the page in a browser without WebGL 2: it says so and downloads nothing more.
// Along the way: Chromium reads the web app manifest and loads its icons; a tap asks for the
// whole screen; a stand-in game controller steers the kart; the first visit's bytes as sent are
// counted; navigator.vibrate is a stand-in that counts its calls; with the service worker in
// place the page is hidden and shown mid-race (the game pauses, is saved, goes on), reloaded,
// and reloaded offline; names typed in other scripts fetch their faces and are drawn, online and
// offline; and the 20-kart race plays on a phone-sized screen (1170 x 2532).
// Exits 0 when all of it holds, 1 (saying what failed) otherwise.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '../..');
const { chromium } = require(path.join(root, 'build/web-deps/node/node_modules/playwright-core'));

const buildDir = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const outDir = path.resolve(process.argv[3] || path.join(buildDir, 'browser-test'));
const raceTimeoutMs = Number(process.env.RAMKART_WEB_RACE_TIMEOUT_MS || 600000);
const dataDir = '/home/web_user/.local/share/ramkart';

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}
// A speed figure against its target: written to figures.json and printed, never a failure (a
// test asserts behaviour; how fast this machine's software GL draws depends on what else runs).
const targetsMissed = [];
function target(ok, what) {
  console.log((ok ? 'met  ' : 'MISS ') + what);
  if (!ok) targetsMissed.push(what);
}

// --- a static server for the build folder, as web/serve.py serves it ----------------------------
// Precompressed copies (NAME.br, NAME.gz) go to browsers that accept them; revalidations get a
// 304. Every response's bytes are counted as sent (the download figure).
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ttf': 'font/ttf' };
const requested = [];
const sent = { bytes: 0, files: {} };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    requested.push(name);
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || /\.(br|gz)$/.test(name) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const accepted = String(req.headers['accept-encoding'] || '').split(',').map((e) => e.split(';')[0].trim());
    let encoding = null, body = file;
    for (const [enc, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepted.includes(enc) && fs.existsSync(file + suffix)) {
        encoding = enc;
        body = file + suffix;
        break;
      }
    }
    const st = fs.statSync(body);
    const etag = '"' + st.size + '-' + st.mtimeMs + '-' + (encoding || 'identity') + '"';
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, { ETag: etag, 'Cache-Control': 'no-cache' });
      res.end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Content-Length': st.size,
                      'Cache-Control': 'no-cache', ETag: etag, Vary: 'Accept-Encoding' };
    if (encoding) headers['Content-Encoding'] = encoding;
    res.writeHead(200, headers);
    sent.bytes += st.size;
    sent.files[name] = (sent.files[name] || 0) + st.size;
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- a PNG reader, enough for the browser's screenshots (8-bit RGB/RGBA, not interlaced) ---------
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG format');
      colorType = body[9];
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const bpp = colorType === 6 ? 4 : colorType === 2 ? 3 : 0;
  if (!bpp) throw new Error('unexpected PNG colour type ' + colorType);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? px[y * stride + x - bpp] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? px[(y - 1) * stride + x - bpp] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, bpp, px };
}

/// How varied a picture is: distinct colours (to 4 bits a channel) and the largest one's share.
function colourSpread(png) {
  const counts = new Map();
  const n = png.width * png.height;
  for (let i = 0; i < n; ++i) {
    const o = i * png.bpp;
    const key = ((png.px[o] >> 4) << 8) | ((png.px[o + 1] >> 4) << 4) | (png.px[o + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return { colours: counts.size, largestShare: Math.max(...counts.values()) / n };
}

/// Where the start button's yellow is (the game's "TAP TO START" control): the median of the
/// yellow pixels, which the button holds nearly all of; null when there is hardly any yellow.
function findYellow(png) {
  const xs = [], ys = [];
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const o = (y * png.width + x) * png.bpp;
      const r = png.px[o], g = png.px[o + 1], b = png.px[o + 2];
      if (r > 220 && g > 160 && g < 220 && b < 90) {
        xs.push(x);
        ys.push(y);
      }
    }
  }
  if (xs.length < 5000) return null;
  const median = (a) => a.sort((p, q) => p - q)[a.length >> 1];
  return { x: median(xs), y: median(ys), count: xs.length };
}

/// Where the player's pink kart is across the screen: the median x of its pink pixels in the
/// lower half (the opponents ahead are small and high up); null without enough of them.
function findKart(png) {
  const xs = [];
  for (let y = png.height >> 1; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const o = (y * png.width + x) * png.bpp;
      const r = png.px[o], g = png.px[o + 1], b = png.px[o + 2];
      if (r > 200 && g < 110 && b > 120 && b < 210) xs.push(x);
    }
  }
  if (xs.length < 2000) return null;
  return xs.sort((p, q) => p - q)[xs.length >> 1];
}

/// What Chromium reads of the page's web app manifest (the DevTools protocol's own reading),
/// and whether each of its icons loads at the size it gives.
async function readManifest(context, page) {
  const cdp = await context.newCDPSession(page);
  const got = await cdp.send('Page.getAppManifest');
  await cdp.detach();
  if (!got.url || !got.data) return { ok: false, why: 'no manifest linked' };
  const errors = (got.errors || []).map((e) => e.message);
  const m = JSON.parse(got.data);
  const icons = await page.evaluate(async ([base, list]) => Promise.all(list.map((icon) => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve({ sizes: icon.sizes, width: img.naturalWidth, height: img.naturalHeight });
    img.onerror = () => resolve({ sizes: icon.sizes, width: 0, height: 0 });
    img.src = new URL(icon.src, base).href;
  }))), [got.url, m.icons || []]);
  const loaded = (n) => icons.some((i) => i.sizes === n + 'x' + n && i.width === n && i.height === n);
  const ok = errors.length === 0 && !!m.name && !!m.short_name && ['fullscreen', 'standalone'].includes(m.display) &&
             m.orientation === 'portrait' && !!m.theme_color && !!m.background_color && loaded(192) && loaded(512);
  return { ok, why: JSON.stringify({ errors, display: m.display, orientation: m.orientation, icons }) };
}

// --- one page load -----------------------------------------------------------------------
const viewport = { width: 720, height: 1280 };

async function openProfile(dir, extraArgs = [], { gestureForSound = false, size = viewport, scale = 1 } = {}) {
  const args = [...extraArgs, '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--mute-audio'];
  // The autoplay races have no player to tap: let their sound start without one.
  if (!gestureForSound) args.push('--autoplay-policy=no-user-gesture-required');
  if (typeof process.geteuid === 'function' && process.geteuid() === 0) args.push('--no-sandbox');  // root only
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: process.env.RAMKART_CHROMIUM || '/usr/bin/chromium',
    headless: true, args, viewport: size, deviceScaleFactor: scale, hasTouch: true,
  });
  // Stand-ins the page cannot tell from the real thing: a vibration motor that counts what it is
  // asked to do, and one game controller whose left stick the test moves (window.testPadX).
  await context.addInitScript(() => {
    window.testVibrations = [];
    navigator.vibrate = (pattern) => { window.testVibrations.push(pattern); return true; };
    window.testPadX = 0;
    window.testPadOn = false;
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    navigator.getGamepads = () => (window.testPadOn ? [{
      id: 'test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: performance.now(),
      axes: [window.testPadX, 0, 0, 0], buttons,
    }] : []);
  });
  return context;
}

/// Opens the page and collects its console until `until(lines)` holds or the run ends.
async function load(context, base, query, { until, onPage } = {}) {
  const page = context.pages()[0] || (await context.newPage());
  const lines = [];
  let ended = null;
  const listener = (msg) => {
    const text = msg.text();
    lines.push(text);
    const m = /^ramkart: ended with status (\d+)/.exec(text);
    if (m) ended = Number(m[1]);
  };
  page.on('console', listener);
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  const started = Date.now();
  await page.goto(base + '/ramkart.html' + query, { waitUntil: 'load' });
  if (onPage) await onPage(page, lines);
  while (ended === null && !(until && until(lines))) {
    if (Date.now() - started > raceTimeoutMs) throw new Error('timed out on ' + query + '; console:\n' + lines.join('\n'));
    await page.waitForTimeout(100);
  }
  // The last save is written to IndexedDB asynchronously: wait for it.
  await page.waitForFunction(() => !window.Module || !Module.ramkartSyncBusy || !Module.ramkartSyncBusy(), null, { timeout: 10000 });
  page.off('console', listener);
  return { page, lines, ended };
}

/// Waits for a console line matching `re`; the line, or null when it does not come in time.
async function waitForLine(page, lines, re, timeoutMs) {
  const t0 = Date.now();
  while (Date.now() - t0 < timeoutMs) {
    const found = lines.find((l) => re.test(l));
    if (found) return found;
    await page.waitForTimeout(50);
  }
  return null;
}

/// True once the page's service worker is active (it has cached the build).
// Names in other scripts: how many glyphs of each the game draws as the stand-in, once the faces
// it fetches for them have come (null when they never did within the time).
const testNames = { arabic: 'مريم', devanagari: 'अनन्या', chinese: '李小龙', emoji: 'Zoë 🚀' };
async function namesMissing(page, timeoutMs) {
  const out = {};
  for (const [label, text] of Object.entries(testNames)) {
    const t0 = Date.now();
    let missing = -1;
    while (Date.now() - t0 < timeoutMs) {
      missing = await page.evaluate((s) => Module.ccall('rk_web_glyphs_missing', 'number', ['string'], [s]), text);
      if (missing >= 0) break;
      await page.waitForTimeout(100);
    }
    out[label] = missing >= 0 ? missing : null;
  }
  return out;
}
const allShaped = (m) => Object.values(m).every((v) => v === 0);

async function serviceWorkerReady(page) {
  try {
    return await page.evaluate(() => Promise.race([
      navigator.serviceWorker.ready.then((r) => !!r.active),
      new Promise((resolve) => setTimeout(() => resolve(false), 20000)),
    ]));
  } catch (e) {
    return false;
  }
}

const summaryOf = (lines) => lines.find((l) => l.startsWith('{"race":'));
const withoutWall = (line) => line && line.replace(/,"wall_ms":[0-9.]+/, '');

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(buildDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'ramkart-browser-'));
  const profileA = path.join(tmp, 'a'), profileB = path.join(tmp, 'b');
  const figures = {};
  try {
    // 0. A player's start: a finger taps the start control and the race sets off.
    let context = await openProfile(path.join(tmp, 'tap'), [], { gestureForSound: true });
    const soundState = (page) => page.evaluate(() => {
      const states = Object.values((typeof AL !== 'undefined' && AL.contexts) || {}).map((c) => c.audioCtx.state);
      return states.join(',') || 'none';
    });
    {
      const page = context.pages()[0] || (await context.newPage());
      const lines = [];
      page.on('console', (msg) => lines.push(msg.text()));
      await page.goto(base + '/ramkart.html', { waitUntil: 'load' });
      const t0 = Date.now();
      while (!lines.some((l) => /^web: scene Main_Small/.test(l)) && Date.now() - t0 < 60000) await page.waitForTimeout(50);
      await page.waitForTimeout(1500);
      const before = await page.screenshot();
      fs.writeFileSync(path.join(outDir, 'before-tap.png'), before);
      const button = findYellow(decodePng(before));
      check(!!button, 'the start control shows before the race' + (button ? ' at ' + button.x + ',' + button.y : ''));
      const soundBefore = await soundState(page);
      check(soundBefore === 'suspended', 'the sound waits for a gesture before the tap (' + soundBefore + ')');
      if (button) {
        await page.touchscreen.tap(button.x, button.y);
        await page.waitForTimeout(4000);
        const soundAfter = await soundState(page);
        check(soundAfter === 'running', 'the tap starts the sound (' + soundAfter + ')');
        const after = await page.screenshot();
        fs.writeFileSync(path.join(outDir, 'after-tap.png'), after);
        check(!findYellow(decodePng(after)) && !after.equals(before), 'a tap on it starts the race (the control is gone, the view moves on)');
        check(lines.some((l) => l === 'ramkart: full screen'), 'the tap asks for the whole screen, and gets it');

        // A game controller: its left stick steers the kart one way, then the other.
        // Where the kart goes while the stick is held: a few looks, the farthest one counts (the
        // camera swings after the kart, so it drifts back towards the middle).
        const hold = async (x, name) => {
          await page.evaluate((v) => { window.testPadOn = true; window.testPadX = v; }, x);
          const seen = [];
          for (let i = 0; i < 4; ++i) {
            await page.waitForTimeout(500);
            const shot = await page.screenshot();
            if (i === 1) fs.writeFileSync(path.join(outDir, name), shot);
            const at = findKart(decodePng(shot));
            if (at !== null) seen.push(at);
          }
          return seen.length ? (x < 0 ? Math.min(...seen) : Math.max(...seen)) : null;
        };
        const xLeft = await hold(-1, 'pad-left.png');
        const xRight = await hold(1, 'pad-right.png');
        await page.evaluate(() => { window.testPadX = 0; });
        figures.padSteer = { left: xLeft, right: xRight };
        check(lines.some((l) => /^web: game controller 0 /.test(l)) && xLeft !== null && xRight !== null && xRight - xLeft > 40,
              'a game controller\'s stick steers the kart (the kart at x ' + xLeft + ' held left, ' + xRight + ' held right)');
      }
      const manifest = await readManifest(context, page);
      figures.manifest = manifest.ok;
      check(manifest.ok, 'Chromium reads the web app manifest and its icons load: ' + manifest.why);
    }
    await context.close();

    // 1. A seeded autoplay race, with a screenshot mid-race.
    context = await openProfile(profileA);
    let shot = null;
    sent.bytes = 0;
    sent.files = {};
    const first = await load(context, base, '?autoplay&races=1&seed=7&cohort=NewEnemyCount&stats', {
      onPage: async (page, lines) => {
        // Mid-race: 25 s after the race scene's first frame.
        const t0 = Date.now();
        while (!lines.some((l) => /^web: scene Main_Small/.test(l)) && Date.now() - t0 < raceTimeoutMs) await page.waitForTimeout(50);
        await page.waitForTimeout(25000);
        shot = await page.screenshot();
        fs.writeFileSync(path.join(outDir, 'midrace.png'), shot);
      },
    });
    fs.writeFileSync(path.join(outDir, 'console-1.txt'), first.lines.join('\n') + '\n');
    const line1 = summaryOf(first.lines);
    check(first.ended === 0, 'the seeded autoplay race ends with status 0 (got ' + first.ended + ')');
    check(!!line1, 'the race summary line is on the console: ' + line1);
    const sceneLine = first.lines.find((l) => /^web: scene Main_Small/.test(l));
    const m = sceneLine && /drawn (\d+) ms/.exec(sceneLine);
    figures.firstRaceFrameMsFirstVisit = m ? Number(m[1]) : null;
    check(figures.firstRaceFrameMsFirstVisit !== null,
          'the first race frame is timed: ' + figures.firstRaceFrameMsFirstVisit + ' ms after the page started loading (a first visit)');
    const stats = first.lines.find((l) => /^stats: \d+ frames at/.test(l));
    const f = stats && /frames at (\d+)x(\d+), frame ([0-9.]+) ms \(([0-9.]+) fps\), work ([0-9.]+) ms/.exec(stats);
    if (f) Object.assign(figures, { width: Number(f[1]), height: Number(f[2]), frameMs: Number(f[3]), fps: Number(f[4]), workMs: Number(f[5]) });
    check(!!f && figures.width === 720 && figures.height === 1280, 'the canvas drew at 720x1280: ' + stats);
    target(!!f && figures.fps >= 55, 'the 20-kart race runs at 55 fps or more at 720x1280: ' + figures.fps + ' fps');
    if (shot) {
      const spread = colourSpread(decodePng(shot));
      figures.screenshot = spread;
      check(spread.colours >= 40 && spread.largestShare < 0.9,
            'the mid-race screenshot shows a scene (' + spread.colours + ' colours, the largest covers ' +
            (100 * spread.largestShare).toFixed(0) + '%)');
    } else {
      check(false, 'a mid-race screenshot was taken');
    }
    figures.vibrations = await first.page.evaluate(() => window.testVibrations.length);
    figures.vibrationPatterns = await first.page.evaluate(() => window.testVibrations.slice(0, 5));
    check(figures.vibrations > 0, 'the rams of the race reach navigator.vibrate: ' + figures.vibrations + ' calls');
    // The service worker takes the build into its cache after the first visit.
    const installed = await serviceWorkerReady(first.page);
    check(installed, 'the service worker is installed after the first visit');
    figures.download_bytes = sent.bytes;
    figures.download_files = { ...sent.files };
    check(sent.bytes > 0 && sent.bytes <= 2000000,
          'a first visit downloads at most 2.0 MB as sent: ' + sent.bytes + ' bytes (' + JSON.stringify(sent.files) + ')');
    const save1 = await first.page.evaluate((dir) => Module.FS.readFile(dir + '/prefs.json', { encoding: 'utf8' }), dataDir);
    fs.writeFileSync(path.join(outDir, 'prefs-1.json'), save1);
    await context.close();

    // 2. The same race in a fresh profile: the same line.
    context = await openProfile(profileB);
    const second = await load(context, base, '?autoplay&races=1&seed=7&cohort=NewEnemyCount');
    fs.writeFileSync(path.join(outDir, 'console-2.txt'), second.lines.join('\n') + '\n');
    const line2 = summaryOf(second.lines);
    check(!!line1 && withoutWall(line1) === withoutWall(line2), 'a second load with the same seed prints the same line: ' + line2);
    check(await serviceWorkerReady(second.page), 'the service worker is installed after the second profile\'s visit');
    await context.close();

    // 2b. A visit with the service worker in place: the first race frame within a second. The page
    // is hidden mid-race: the game stops and is saved; shown again, it goes on; hidden again and
    // reloaded, the save is the one it had.
    context = await openProfile(profileB);
    {
      const page = context.pages()[0] || (await context.newPage());
      const lines = [];
      page.on('console', (msg) => lines.push(msg.text()));
      await page.goto(base + '/ramkart.html?autoplay&races=1&seed=7&cohort=NewEnemyCount', { waitUntil: 'load' });
      const raceLine = await waitForLine(page, lines, /^web: scene Main_Small/, 60000);
      const mm = raceLine && /drawn (\d+) ms/.exec(raceLine);
      figures.firstRaceFrameMs = mm ? Number(mm[1]) : null;
      check(figures.firstRaceFrameMs !== null, 'with the service worker in place the first race frame is timed');
      target(figures.firstRaceFrameMs !== null && figures.firstRaceFrameMs <= 1000,
            'with the service worker in place the first race frame is drawn within 1 s: ' + figures.firstRaceFrameMs + ' ms');
      await page.waitForTimeout(6000);
      const hide = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      const idle = () => page.waitForFunction(() => !Module.ramkartSyncBusy(), null, { timeout: 10000 });
      await hide(true);
      await page.waitForTimeout(300);
      const frozen1 = await page.screenshot();
      await page.waitForTimeout(1000);
      const frozen2 = await page.screenshot();
      await idle();
      const hiddenSave = await page.evaluate((dir) => Module.FS.readFile(dir + '/prefs.json', { encoding: 'utf8' }), dataDir);
      check(lines.includes('web: paused (the page is hidden)') && frozen1.equals(frozen2), 'a hidden page stops the game');
      await hide(false);
      await page.waitForTimeout(1000);
      const moving = await page.screenshot();
      check(lines.includes('web: resumed') && !moving.equals(frozen2), 'shown again, the game goes on');
      await page.waitForTimeout(2000);
      await hide(true);
      await idle();
      const savedAtHide = await page.evaluate((dir) => Module.FS.readFile(dir + '/prefs.json', { encoding: 'utf8' }), dataDir);
      const back = await load(context, base, '?frames=30');
      const readBack = await back.page.evaluate((dir) => Module.FS.readFile(dir + '/prefs.json', { encoding: 'utf8' }), dataDir);
      const progress = (text) => { const j = JSON.parse(text); return JSON.stringify([j.ints, j.floats]); };
      check(progress(hiddenSave).length > 2 && progress(savedAtHide) === progress(readBack),
            'the save made when the page was hidden is the one a reload reads back (' + progress(readBack).slice(0, 100) + ')');
    }
    {
      // Names typed in other scripts: the page fetches the faces they need, and draws them.
      const page = context.pages()[0];
      const fontsBefore = requested.filter((n) => n.startsWith('fonts/')).length;
      figures.names_missing_glyphs = await namesMissing(page, 30000);
      const fetchedFonts = requested.filter((n) => n.startsWith('fonts/')).slice(fontsBefore);
      figures.name_fonts_fetched = fetchedFonts;
      check(allShaped(figures.names_missing_glyphs),
            'names in Arabic, Devanagari, Chinese and with an emoji are drawn with real glyphs, none the stand-in: ' +
            JSON.stringify(figures.names_missing_glyphs) + ' (faces fetched: ' + fetchedFonts.join(', ') + ')');
    }

    // 2c. Offline: the network is gone, the page reloads from the service worker and the race starts.
    {
      const page = context.pages()[0];
      await context.setOffline(true);
      requested.length = 0;
      const lines = [];
      page.on('console', (msg) => lines.push(msg.text()));
      let reached = null;
      try {
        await page.goto(base + '/ramkart.html?autoplay&races=1&seed=7&cohort=NewEnemyCount', { waitUntil: 'load' });
        reached = await waitForLine(page, lines, /^web: scene Main_Small/, 60000);
      } catch (e) {
        lines.push('offline load: ' + e.message);
      }
      fs.writeFileSync(path.join(outDir, 'console-offline.txt'), lines.join('\n') + '\n');
      // The browser's own check for a newer sw.js may go out (the offline switch covers pages, not
      // that check); nothing the page loads may.
      const fromServer = requested.filter((n) => n !== 'sw.js');
      if (reached) {
        // The faces fetched online were kept by the service worker: the names still show.
        figures.names_missing_glyphs_offline = await namesMissing(page, 15000);
        check(allShaped(figures.names_missing_glyphs_offline),
              'offline, the same names are still drawn: ' + JSON.stringify(figures.names_missing_glyphs_offline));
      }
      figures.offline_reload = !!reached && requested.filter((n) => n !== 'sw.js').length === 0;
      check(figures.offline_reload, 'offline, a reload reaches the race from the service worker\'s cache (' +
            (reached || 'no race') + '; requests that reached the server: ' + (requested.join(', ') || 'none') + ')');
      await context.setOffline(false);
    }
    await context.close();

    // 2d. A phone's screen: 390 x 844 CSS pixels at 3 pixels each (1170 x 2532), the 20-kart race.
    context = await openProfile(path.join(tmp, 'phone'), [], { size: { width: 390, height: 844 }, scale: 3 });
    {
      // With a notch and a home bar: the safe-area insets the page passes to the game.
      const insets = { top: 47, bottom: 34, left: 0, right: 0 };
      const cdp = await context.newCDPSession(context.pages()[0] || (await context.newPage()));
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
      let midShot = null;
      const phone = await load(context, base, '?autoplay&races=1&seed=7&cohort=NewEnemyCount&stats&frames=1200', {
        onPage: async (page, lines) => {
          await waitForLine(page, lines, /^web: scene Main_Small/, 60000);
          await page.waitForTimeout(8000);
          midShot = await page.screenshot();
        },
      });
      if (midShot) fs.writeFileSync(path.join(outDir, 'phone-insets.png'), midShot);
      const told = phone.lines.find((l) => /^web: the UI keeps clear/.test(l));
      check(!!told && / top 141, bottom 102 px/.test(told),
            'the page passes the safe-area insets (47 and 34 CSS px) to the game: ' + told);
      fs.writeFileSync(path.join(outDir, 'console-phone.txt'), phone.lines.join('\n') + '\n');
      const st = phone.lines.find((l) => /^stats: \d+ frames at/.test(l));
      const pf = st && /frames at (\d+)x(\d+), frame ([0-9.]+) ms \(([0-9.]+) fps\)/.exec(st);
      figures.fps_phone = pf ? Number(pf[4]) : null;
      check(!!pf && pf[1] === '1170' && pf[2] === '2532', 'the canvas drew at 1170x2532 on the phone\'s screen: ' + st);
      target(figures.fps_phone >= 50, 'the 20-kart race runs at 50 fps or more at 1170x2532: ' + figures.fps_phone + ' fps');
    }
    await context.close();

    // 3. The first profile again: its save is read back.
    context = await openProfile(profileA);
    // The phone turns to landscape while the page runs: the canvas follows.
    const third = await load(context, base, '?frames=90&stats', {
      onPage: async (page) => page.setViewportSize({ width: 1280, height: 720 }),
    });
    const turned = third.lines.find((l) => /^stats: \d+ frames at/.test(l));
    check(!!turned && /frames at 1280x720/.test(turned), 'the canvas follows the window when it turns: ' + turned);
    const save3 = await third.page.evaluate((dir) => Module.FS.readFile(dir + '/prefs.json', { encoding: 'utf8' }), dataDir);
    const progress = (text) => { const j = JSON.parse(text); return JSON.stringify([j.ints, j.floats]); };
    check(third.ended === 0 && progress(save1) === progress(save3),
          'a reload in the same profile reads the save back (' + progress(save3).slice(0, 120) + ')');

    // 4. A broken save in IndexedDB is kept aside and the game starts afresh.
    await third.page.evaluate((dir) => new Promise((resolve) => {
      Module.FS.writeFile(dir + '/prefs.json', '{ not json');
      Module.FS.syncfs(false, resolve);
    }), dataDir);
    const fourth = await load(context, base, '?frames=30');
    const names = await fourth.page.evaluate((dir) => Module.FS.readdir(dir), dataDir);
    const kept = names.includes('prefs.json.corrupt') &&
                 (await fourth.page.evaluate((dir) => Module.FS.readFile(dir + '/prefs.json.corrupt', { encoding: 'utf8' }), dataDir)) === '{ not json';
    check(fourth.ended === 0 && kept && fourth.lines.some((l) => /prefs\.json/.test(l)),
          'a broken save is kept as prefs.json.corrupt and the game says so (' + names.join(', ') + ')');
    await context.close();

    // 5. A browser without WebGL 2: a message, and the game is not downloaded.
    context = await openProfile(path.join(tmp, 'nowebgl2'), ['--disable-webgl2']);
    {
      const page = context.pages()[0] || (await context.newPage());
      requested.length = 0;
      await page.goto(base + '/ramkart.html', { waitUntil: 'load' });
      await page.waitForTimeout(1000);
      const message = await page.textContent('#status');
      check(/WebGL 2/.test(message) && !requested.some((n) => /\.(js|wasm|data)$/.test(n)),
            'without WebGL 2 the page says so and downloads nothing more (' + message.trim().slice(0, 60) + '…)');
    }
    await context.close();
  } finally {
    server.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  figures.targetsMissed = targetsMissed;
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  if (targetsMissed.length) console.log(targetsMissed.length + ' speed target(s) missed (figures.json lists them)');
  if (failures.length) {
    console.log(failures.length + ' check(s) failed');
    process.exit(1);
  }
  console.log('browser test passed');
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
