#!/usr/bin/env node
// After the web link: makes build/web a page that installs and runs offline.
//
//   node web/postbuild.cjs BUILD_DIR WEB_DIR
//
// Copies the manifest and the icons beside ramkart.html, writes sw.js with the list of the
// build's files and a version made of their content hash (so a new build gets a new cache),
// and writes a brotli (.br) and a gzip (.gz) copy beside every file that compresses, for the
// server to send to browsers that accept them (scripts/web, web/serve.py, the browser test).
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [buildDir, webDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!buildDir || !webDir) {
  console.error('usage: postbuild.cjs BUILD_DIR WEB_DIR');
  process.exit(2);
}

const copied = ['manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'];
for (const name of copied) fs.copyFileSync(path.join(webDir, name), path.join(buildDir, path.basename(name)));

// What the service worker keeps: everything a visit loads.
const files = ['ramkart.html', 'ramkart.js', 'ramkart.wasm', 'ramkart.data', ...copied.map((n) => path.basename(n))];
const hash = crypto.createHash('sha256');
for (const name of files) {
  hash.update(name + '\0');
  hash.update(fs.readFileSync(path.join(buildDir, name)));
}
const version = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8')
  .replace("'@VERSION@'", JSON.stringify(version))
  .replace('@FILES@', JSON.stringify(files));
fs.writeFileSync(path.join(buildDir, 'sw.js'), worker);

// Precompressed copies; PNGs are compressed already. Only rewritten when the file changed. The
// name faces (fonts/, tools/webfonts) are fetched only when a name needs one.
const fontDir = path.join(buildDir, 'fonts');
const fonts = fs.existsSync(fontDir) ? fs.readdirSync(fontDir).filter((n) => n.endsWith('.ttf')).map((n) => 'fonts/' + n) : [];
for (const name of ['ramkart.html', 'ramkart.js', 'ramkart.wasm', 'ramkart.data', 'manifest.webmanifest', 'sw.js', ...fonts]) {
  const file = path.join(buildDir, name);
  const body = fs.readFileSync(file);
  const stamp = path.join(buildDir, '.' + name.split('/').join('_') + '.sha256');
  const digest = crypto.createHash('sha256').update(body).digest('hex');
  if (fs.existsSync(stamp) && fs.readFileSync(stamp, 'utf8') === digest &&
      fs.existsSync(file + '.br') && fs.existsSync(file + '.gz')) continue;
  fs.writeFileSync(file + '.br', zlib.brotliCompressSync(body, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length,
  } }));
  fs.writeFileSync(file + '.gz', zlib.gzipSync(body, { level: 9 }));
  fs.writeFileSync(stamp, digest);
}
console.log('postbuild: ' + buildDir + ', version ' + version);
