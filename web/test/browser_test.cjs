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

// --- a static server for the build folder -------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const requested = [];
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    requested.push(name);
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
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

// --- one page load -----------------------------------------------------------------------
const viewport = { width: 720, height: 1280 };

async function openProfile(dir, extraArgs = [], { gestureForSound = false } = {}) {
  const args = [...extraArgs, '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--mute-audio'];
  // The autoplay races have no player to tap: let their sound start without one.
  if (!gestureForSound) args.push('--autoplay-policy=no-user-gesture-required');
  if (typeof process.geteuid === 'function' && process.geteuid() === 0) args.push('--no-sandbox');  // root only
  return chromium.launchPersistentContext(dir, {
    executablePath: process.env.RAMKART_CHROMIUM || '/usr/bin/chromium',
    headless: true, args, viewport, deviceScaleFactor: 1, hasTouch: true,
  });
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
      }
    }
    await context.close();

    // 1. A seeded autoplay race, with a screenshot mid-race.
    context = await openProfile(profileA);
    let shot = null;
    const first = await load(context, base, '?autoplay&races=1&seed=7&stats', {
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
    figures.firstRaceFrameMs = m ? Number(m[1]) : null;
    check(figures.firstRaceFrameMs !== null, 'the first race frame is timed: ' + figures.firstRaceFrameMs + ' ms after the page started loading');
    const stats = first.lines.find((l) => /^stats: \d+ frames at/.test(l));
    const f = stats && /frames at (\d+)x(\d+), frame ([0-9.]+) ms \(([0-9.]+) fps\), work ([0-9.]+) ms/.exec(stats);
    if (f) Object.assign(figures, { width: Number(f[1]), height: Number(f[2]), frameMs: Number(f[3]), fps: Number(f[4]), workMs: Number(f[5]) });
    check(!!f && figures.width === 720 && figures.height === 1280, 'the canvas drew at 720x1280: ' + stats);
    if (shot) {
      const spread = colourSpread(decodePng(shot));
      figures.screenshot = spread;
      check(spread.colours >= 40 && spread.largestShare < 0.9,
            'the mid-race screenshot shows a scene (' + spread.colours + ' colours, the largest covers ' +
            (100 * spread.largestShare).toFixed(0) + '%)');
    } else {
      check(false, 'a mid-race screenshot was taken');
    }
    const save1 = await first.page.evaluate((dir) => Module.FS.readFile(dir + '/prefs.json', { encoding: 'utf8' }), dataDir);
    fs.writeFileSync(path.join(outDir, 'prefs-1.json'), save1);
    await context.close();

    // 2. The same race in a fresh profile: the same line.
    context = await openProfile(profileB);
    const second = await load(context, base, '?autoplay&races=1&seed=7');
    fs.writeFileSync(path.join(outDir, 'console-2.txt'), second.lines.join('\n') + '\n');
    const line2 = summaryOf(second.lines);
    check(!!line1 && withoutWall(line1) === withoutWall(line2), 'a second load with the same seed prints the same line: ' + line2);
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
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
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
