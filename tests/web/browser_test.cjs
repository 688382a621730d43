// SPDX-License-Identifier: MIT
// Plays the web build in headless Chromium through real mouse, touch and key events.
//   node browser_test.cjs BASE_URL OUT_DIR
// BASE_URL serves the web build at / and the asset folder at /ref/. Screenshots go to OUT_DIR.
'use strict';
const path = require('path');
const { check, runInBrowser } = require('./checks.cjs');

const [base, outDir] = process.argv.slice(2);
const STORE = 'tavrin.store';

// Canvas position of a design point (768 x 1024, origin bottom left); a canvas wider than tall
// shows the design area turned a quarter turn anticlockwise (the shop in a landscape viewport).
async function designToPage(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  if (box.width > box.height)
    return { x: box.x + ((1024 - y) / 1024) * box.width, y: box.y + ((768 - x) / 768) * box.height };
  return { x: box.x + (x / 768) * box.width, y: box.y + ((1024 - y) / 1024) * box.height };
}

// Design points of the in-game dialogs' buttons (app/GameDialog.h, app/GrownUpGate.h).
const DIALOG2 = [[384, 524], [384, 412]];
const GATE_KEYS = {
  1: [234, 590], 2: [384, 590], 3: [534, 590], 4: [234, 478], 5: [384, 478], 6: [534, 478],
  7: [234, 366], 8: [384, 366], 9: [534, 366], 0: [384, 254], OK: [534, 254], CANCEL: [384, 138],
};

async function clickDesign(page, [x, y]) {
  const p = await designToPage(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// Waits until the dialog over the game shows `text`; false if it does not within 5 s.
async function waitOverlay(page, text) {
  try {
    await page.waitForFunction((t) => Module.overlayTexts().includes(t), text, { timeout: 5000 });
    return true;
  } catch (e) {
    return false;
  }
}

// The answer to the grown-ups' gate on screen, from its question "A × B = ?".
async function gateAnswer(page) {
  const q = (await page.evaluate(() => Module.overlayTexts())).map((t) => t.match(/^(\d+) \u00d7 (\d+) = \?$/))
    .find((m) => m);
  return q ? Number(q[1]) * Number(q[2]) : -1;
}

async function typeOnGate(page, number) {
  for (const digit of String(number)) {
    await clickDesign(page, GATE_KEYS[digit]);
    await waitGame(page, 0.05);
  }
  await clickDesign(page, GATE_KEYS.OK);
}

async function screen(page) {
  return page.evaluate(() => Module.currentScreen());
}

async function waitScreen(page, name, timeout = 15000) {
  try {
    await page.waitForFunction((n) => Module.currentScreen() === n, name, { timeout });
    return true;
  } catch (e) {
    return false;
  }
}

// Waits until `seconds` more of game time have passed.
async function waitGame(page, seconds) {
  const until = (await page.evaluate(() => Module.gameTime())) + seconds;
  await page.waitForFunction((t) => Module.gameTime() >= t, until, { timeout: 60000 });
}

async function storeText(page) {
  return page.evaluate((k) => localStorage.getItem(k), STORE);
}

// Nothing over the game: no dialog's texts, and the screen under it takes taps.
async function noDialog(page) {
  return (await page.evaluate(() => Module.overlayTexts())).length === 0;
}

async function waitStoreLine(page, line) {
  try {
    await page.waitForFunction(
      ([k, l]) => (localStorage.getItem(k) || '').split('\n').includes(l), [STORE, line], { timeout: 5000 });
    return true;
  } catch (e) {
    return false;
  }
}

async function load(page) {
  await page.goto(base + '/index.html');
  await page.waitForFunction(() => window.Module && Module.tavrinReady, null, { timeout: 60000 });
}

// Mean colour distance (0..255) between the canvas as shown and a picture scaled over it;
// `flip` compares against the picture upside down.
async function distanceTo(page, shot, picture, flip) {
  return page.evaluate(async ([png, url, upsideDown]) => {
    const load = (src) => new Promise((ok, bad) => {
      const im = new Image();
      im.onload = () => ok(im);
      im.onerror = () => bad(new Error('cannot load ' + src));
      im.src = src;
    });
    const w = 96, h = 128;
    const pixels = (im, f) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const g = c.getContext('2d');
      if (f) {
        g.translate(0, h);
        g.scale(1, -1);
      }
      g.drawImage(im, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const a = pixels(await load('data:image/png;base64,' + png), false);
    const b = pixels(await load(url), upsideDown);
    let sum = 0;
    for (let i = 0; i < a.length; i += 4)
      sum += (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2])) / 3;
    return sum / (w * h);
  }, [shot.toString('base64'), base + '/ref/' + picture, flip]);
}

// The screenshot is closer to `picture` than to `other` and than to `picture` upside down.
async function looksLike(page, file, picture, other) {
  const shot = await page.locator('#canvas').screenshot({ path: path.join(outDir, file) });
  const same = await distanceTo(page, shot, picture, false);
  const flipped = await distanceTo(page, shot, picture, true);
  const different = await distanceTo(page, shot, other, false);
  const d = (v) => v.toFixed(1);
  check(same < 40 && same < flipped * 0.75 && same < different * 0.75,
        `${file}: looks like ${picture} (distance ${d(same)}; upside down ${d(flipped)}, ${other} ${d(different)})`);
}

// Mean colour distance (0..255) between a landscape screenshot and a portrait picture turned
// a quarter turn: 'ccw' (its top to the left), 'cw' (its top to the right) or stretched unturned.
async function distanceTurned(page, shot, url, turn) {
  return page.evaluate(async ([png, src, how]) => {
    const load = (s) => new Promise((ok, bad) => {
      const im = new Image();
      im.onload = () => ok(im);
      im.onerror = () => bad(new Error('cannot load ' + s));
      im.src = s;
    });
    const w = 128, h = 96;
    const pixels = (im, t) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const g = c.getContext('2d');
      if (t === 'ccw') {
        g.translate(0, h);
        g.rotate(-Math.PI / 2);
        g.drawImage(im, 0, 0, h, w);
      } else if (t === 'cw') {
        g.translate(w, 0);
        g.rotate(Math.PI / 2);
        g.drawImage(im, 0, 0, h, w);
      } else {
        g.drawImage(im, 0, 0, w, h);
      }
      return g.getImageData(0, 0, w, h).data;
    };
    const a = pixels(await load('data:image/png;base64,' + png), 'none');
    const b = pixels(await load(src), how);
    let sum = 0;
    for (let i = 0; i < a.length; i += 4)
      sum += (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2])) / 3;
    return sum / (w * h);
  }, [shot.toString('base64'), url, turn]);
}

function watchPage(page, name) {
  page.on('pageerror', (e) => check(false, `${name}: no page error (${e.message})`));
  page.on('console', (m) => {
    if (m.type() === 'error') check(false, `${name}: no console error (${m.text()})`);
  });
}

async function mouseFlow(browser) {
  const context = await browser.newContext({ viewport: { width: 600, height: 800 } });
  const page = await context.newPage();
  watchPage(page, 'mouse');

  await load(page);
  check((await screen(page)) === 'SplashScreen', 'the splash shows first');
  check(await waitScreen(page, 'Main_Screen'), 'the main menu follows the splash');
  await waitGame(page, 3.0);  // the buttons fly in
  await looksLike(page, 'main_menu.png', 'mainscreen_bg.png', 'level_background.png');

  // More apps: the grown-ups' gate first; a wrong answer opens nothing, the right one the link.
  await page.evaluate(() => {
    window.tavrinOpened = [];
    window.open = (...args) => {
      window.tavrinOpened.push(args);
      return null;
    };
  });
  const opened = () => page.evaluate(() => window.tavrinOpened);
  await clickDesign(page, [575, 140]);
  check(await waitOverlay(page, 'Ask a grown-up:'), 'more apps shows the grown-ups\' gate');
  const first = await gateAnswer(page);
  check(first >= 36 && first <= 171, `the gate asks a multiplication of 12..19 by 3..9 (answer ${first})`);
  await page.screenshot({ path: path.join(outDir, 'gate.png') });
  await typeOnGate(page, first + 1);
  await waitGame(page, 0.3);
  check((await page.evaluate(() => Module.overlayTexts())).length === 0 && (await opened()).length === 0,
        `a wrong answer closes the gate and opens nothing (${JSON.stringify(await opened())})`);
  await waitGame(page, 1.1);  // the menu takes touches again
  await clickDesign(page, [575, 140]);
  check(await waitOverlay(page, 'Ask a grown-up:'), 'more apps shows the gate again');
  await typeOnGate(page, await gateAnswer(page));
  await waitGame(page, 0.3);
  const calls = await opened();
  check(calls.length === 1 && /^https:\/\//.test(calls[0][0]) && calls[0][1] === '_blank' && calls[0][2] === 'noopener',
        `the right answer opens the link in a new tab (${JSON.stringify(calls)})`);
  await waitGame(page, 1.1);
  // The gate answered from the keyboard: the digit keys, Backspace (which deletes there, it
  // does not close the gate) and Enter.
  await clickDesign(page, [575, 140]);
  check(await waitOverlay(page, 'Ask a grown-up:'), 'more apps shows the gate a third time');
  const typed = String(await gateAnswer(page));
  await page.keyboard.type('1');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(typed);
  check(await waitOverlay(page, typed), `the digit keys type into the gate (${typed})`);
  await page.keyboard.press('Enter');
  await waitGame(page, 0.3);
  check((await opened()).length === 2, `Enter after the right digits opens the link (${JSON.stringify(await opened())})`);
  await waitGame(page, 1.1);

  const play = await designToPage(page, 367, 234);
  await page.mouse.click(play.x, play.y);
  check(await waitScreen(page, 'Level_Screen', 5000), 'a click on play opens the level select');

  // No ad on the web; the review question is never shown over play: it is answered "later"
  // (stored as 2) without a dialog.
  check(await waitStoreLine(page, 'i isReviewCancle 2'), 'the review question is answered "later" by itself');
  await waitGame(page, 1.0);
  check(await noDialog(page), 'no rating dialog over the level select');
  await page.screenshot({ path: path.join(outDir, 'level-no-review.png') });

  const audio = await page.evaluate(() => {
    const A = Module.tavrinAudio;
    return A && { ctx: A.ctx.state, music: A.music.state, source: !!A.music.source,
                  file: A.music.path, volume: A.musicGain.gain.value };
  });
  check(audio && audio.ctx === 'running', `the audio context runs after the first click (${audio && audio.ctx})`);
  check(audio && audio.music === 'playing' && audio.source && /bg_music\.mp3$/.test(audio.file),
        `the music is decoded and playing (${JSON.stringify(audio)})`);
  check(audio && Math.abs(audio.volume - 0.1) < 1e-6, 'the music plays at volume 0.1');
  // The level select says the balance: the voice's clips are decoded and it was asked to play.
  const voice = await page.evaluate(() => {
    const A = Module.tavrinAudio;
    return A && A.voice && { asked: A.voice.gen, decoded: A.buffers.has('/assets/voice/you_have.opus'),
                             duck: A.duckGain.gain.value };
  });
  check(voice && voice.asked > 0 && voice.decoded && voice.duck > 0 && voice.duck <= 1,
        `the voice is loaded and speaks on its own channel (${JSON.stringify(voice)})`);

  // A hidden page is the app in the background: no frames, the music paused; and back.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const h1 = await page.evaluate(() => [Module.frames(), Module.tavrinAudio.music.state]);
  await page.waitForTimeout(300);
  const h2 = await page.evaluate(() => [Module.frames(), Module.tavrinAudio.music.state]);
  check(h1[0] === h2[0] && h2[1] === 'paused', `a hidden page stops the frames and pauses the music (${h1} -> ${h2})`);
  await setHidden(false);
  await page.waitForTimeout(300);
  const h3 = await page.evaluate(() => [Module.frames(), Module.tavrinAudio.music.state, !!Module.tavrinAudio.music.source]);
  check(h3[0] > h2[0] && h3[1] === 'playing' && h3[2], `a shown page runs on with the music (${h3})`);

  await waitGame(page, 2.5);  // the fade is over and the home button is in
  await looksLike(page, 'level_select.png', 'level_background.png', 'mainscreen_bg.png');
  const texturesFirstVisit = await page.evaluate(() => Module.glTextures());

  await page.keyboard.press('Escape');
  check(await waitScreen(page, 'Main_Screen', 5000), 'Escape on the level select goes back to the main menu');

  // A new window shape: the canvas stays 3:4, as large as fits, and taps still land.
  await page.setViewportSize({ width: 900, height: 700 });
  await page.waitForTimeout(300);
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { cssW: r.width, cssH: r.height, w: c.width, h: c.height };
  });
  check(Math.abs(size.cssW - 525) < 1 && Math.abs(size.cssH - 700) < 1 && size.w === 525 && size.h === 700,
        `the canvas follows the window at 3:4 (${JSON.stringify(size)})`);
  await waitGame(page, 3.0);
  const sound = await designToPage(page, 160, 140);
  await page.mouse.click(sound.x, sound.y);
  check(await waitStoreLine(page, 'b isMusicOn 0'), 'the music switch is saved in localStorage');
  await page.screenshot({ path: path.join(outDir, 'main_menu_wide.png') });

  // A screen left behind takes its label textures with it: the main menu uses as many GL
  // textures after another visit to the level select as before it.
  await waitGame(page, 1.1);  // the touch lock of the music switch
  const texturesBefore = await page.evaluate(() => Module.glTextures());
  const play2 = await designToPage(page, 367, 234);
  await page.mouse.click(play2.x, play2.y);
  check(await waitScreen(page, 'Level_Screen', 5000), 'a click on play after the resize opens the level select');
  await waitGame(page, 2.5);
  const texturesThere = await page.evaluate(() => Module.glTextures());
  await page.keyboard.press('Backspace');
  check(await waitScreen(page, 'Main_Screen', 5000), 'Backspace on the level select goes back too');
  await waitGame(page, 1.5);
  const texturesAfter = await page.evaluate(() => Module.glTextures());
  check(texturesAfter === texturesBefore && texturesThere > texturesBefore,
        `GL textures are freed with their screen (main menu ${texturesBefore}, level select ${texturesThere}, main menu ${texturesAfter})`);

  // A new launch reads the saved state instead of writing the first-launch defaults.
  await load(page);
  const after = await page.evaluate(() => Module.tavrinAudio.musicGain.gain.value);
  check(((await storeText(page)) || '').split('\n').includes('b isMusicOn 0') && after === 0,
        `after a reload the music stays off (store kept, music volume ${after})`);

  // Escape on the main menu asks the host's question; yes ends the game.
  check(await waitScreen(page, 'Main_Screen'), 'the main menu shows again after the reload');
  await waitGame(page, 1.2);

  // A drag with the button held: the main menu logs each move at its design point.
  const moves = [];
  const onConsole = (m) => {
    if (m.type() === 'debug' && /^x=/.test(m.text())) moves.push(m.text());
  };
  page.on('console', onConsole);
  const from = await designToPage(page, 300, 600), to = await designToPage(page, 420, 700);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  await page.mouse.move(from.x, from.y);  // no button: not a touch
  await waitGame(page, 0.2);
  page.off('console', onConsole);
  // Page coordinates are whole CSS pixels: 1.5 design units at this canvas size.
  const last = (moves[moves.length - 1] || '').match(/^x=\s*(-?\d+),y=\s*(-?\d+)$/);
  check(moves.length === 4 && last && Math.abs(last[1] - 420) <= 2 && Math.abs(last[2] - 700) <= 2,
        `a mouse drag moves touch 0 in design space (${moves.join(' ')})`);

  await page.keyboard.press('Escape');
  const question = await waitOverlay(page, 'Do you want to quit?');
  check(question, 'Escape on the main menu asks "Do you want to quit?"');
  await page.screenshot({ path: path.join(outDir, 'quit.png') });
  await clickDesign(page, DIALOG2[0]);  // "Yes"
  let goodbye = true;
  try {
    await page.locator('#tavrin-box.goodbye').waitFor({ timeout: 5000 });
  } catch (e) {
    goodbye = false;
  }
  const f1 = await page.evaluate(() => Module.frames());
  await page.waitForTimeout(400);
  const f2 = await page.evaluate(() => Module.frames());
  check(goodbye && f1 === f2, `yes shows the goodbye page and stops the game (frames ${f1} -> ${f2})`);
  await page.screenshot({ path: path.join(outDir, 'goodbye.png') });

  // A saved game with a line that cannot be read is kept aside as it was, and the rest of it
  // (the balance) is kept.
  const damaged = 'tavrin-store 1\ni Current_Balence 2500\nb isMusicOn maybe\nb isGameLaunchFirstTime 1\nend\n';
  await page.evaluate(([k, text]) => {
    localStorage.clear();
    localStorage.setItem(k, text);
  }, [STORE, damaged]);
  await load(page);
  const kept = await page.evaluate((k) => ({
    aside: localStorage.getItem(k + '.unreadable-1'),
    fresh: localStorage.getItem(k),
  }), STORE);
  check(kept.aside === damaged, 'a saved game with a bad line is kept aside');
  check(kept.fresh && kept.fresh.split('\n').includes('i Current_Balence 2500') && !kept.fresh.includes('maybe'),
        `and the rest of it is kept (${JSON.stringify(kept.fresh)})`);
  await context.close();
}

async function touchFlow(browser) {
  const context = await browser.newContext({ viewport: { width: 450, height: 600 }, hasTouch: true });
  const page = await context.newPage();
  watchPage(page, 'touch');
  await load(page);
  check(await waitScreen(page, 'Main_Screen'), 'touch: the main menu shows');
  await waitGame(page, 3.0);
  const tap = async (x, y) => {
    const p = await designToPage(page, x, y);
    await page.touchscreen.tap(p.x, p.y);
  };
  await tap(367, 234);
  check(await waitScreen(page, 'Level_Screen', 5000), 'touch: a tap on play opens the level select');
  check(await waitStoreLine(page, 'i isReviewCancle 2'), 'touch: the review question is answered "later" by itself');
  check(await noDialog(page), 'touch: no rating dialog over the level select');
  await waitGame(page, 1.1);
  await tap(135, 322);
  check(await waitScreen(page, 'level_1', 5000), 'touch: the first level button opens the card set-up');
  await waitGame(page, 1.1);
  await tap(384, 402);  // the name box
  await waitGame(page, 0.1);
  await page.keyboard.type('Mia Ö');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('!');
  await page.keyboard.press('Enter');
  await waitGame(page, 0.2);
  const texts = await page.evaluate(() => Module.texts());
  check(texts.includes('Mia!'), `touch: typing goes into the name box (${JSON.stringify(texts)})`);
  await page.screenshot({ path: path.join(outDir, 'card_name.png') });

  // A name in other scripts is drawn by the page's own canvas text: real glyphs (the emoji in
  // its colours), not boxes for missing glyphs.
  await tap(384, 402);
  await waitGame(page, 0.1);
  await page.keyboard.type(' Юля 陈 😀');
  await page.keyboard.press('Enter');
  await waitGame(page, 0.2);
  const named = await page.evaluate(() => Module.texts());
  check(named.includes('Mia! Юля 陈 😀'), `touch: a name in other scripts is kept (${JSON.stringify(named)})`);
  check(await page.evaluate(() => Module.tavrinShapedTexts > 0), 'touch: the canvas draws the name');
  const a = await designToPage(page, 190, 434), b = await designToPage(page, 580, 372);
  const shot = await page.screenshot({ path: path.join(outDir, 'card_name_scripts.png'),
                                       clip: { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y } });
  const counts = await page.evaluate(async (png) => {
    const im = new Image();
    await new Promise((ok, bad) => { im.onload = ok; im.onerror = bad; im.src = 'data:image/png;base64,' + png; });
    const c = document.createElement('canvas');
    c.width = im.width;
    c.height = im.height;
    const g = c.getContext('2d');
    g.drawImage(im, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let yellow = 0, white = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] > 200 && d[i + 1] > 150 && d[i + 2] < 100) yellow++;
      if (d[i] > 220 && d[i + 1] > 220 && d[i + 2] > 220) white++;
    }
    return { yellow, white };
  }, shot.toString('base64'));
  check(counts.yellow > 20 && counts.white > 100,
        `touch: the name box shows the emoji in colour and the letters (${JSON.stringify(counts)}; ` +
        'the browser needs the colour emoji font of fonts-noto-color-emoji and a CJK font of ' +
        'fonts-noto-cjk, which tools/deps.sh test installs)');
  await context.close();
}

// A landscape viewport (1366 x 768): the menus upright in 3:4, the shop turned upright in 4:3
// and like the headless shop turned; an item dragged with the mouse lands in the cart.
async function landscapeFlow(browser) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  watchPage(page, 'landscape');
  await page.goto(base + '/index.html?seed=3');
  await page.evaluate((k) => {
    localStorage.clear();
    localStorage.setItem(k, 'tavrin-store 1\nb isGameLaunchFirstTime 1\ni isReviewCancle 1\ni Current_Balence 200\nend\n');
  }, STORE);
  await page.goto(base + '/index.html?seed=3');
  await page.waitForFunction(() => window.Module && Module.tavrinReady, null, { timeout: 60000 });
  check(await waitScreen(page, 'Main_Screen'), 'landscape: the main menu shows');
  await waitGame(page, 3.0);
  const menuBox = await page.locator('#canvas').boundingBox();
  check(Math.abs(menuBox.width - 576) <= 1 && Math.abs(menuBox.height - 768) <= 1,
        `landscape: the main menu stays upright in 3:4 (${menuBox.width} x ${menuBox.height})`);
  await clickDesign(page, [367, 234]);
  check(await waitScreen(page, 'Level_Screen', 5000), 'landscape: play opens the level select');
  if (await waitOverlay(page, 'No, thanks')) await clickDesign(page, DIALOG3[2]);
  await waitGame(page, 1.1);
  await clickDesign(page, [633, 297]);
  check(await waitScreen(page, 'level_2', 5000), 'landscape: the shop button opens the shop');
  await waitGame(page, 5.0);
  const box = await page.locator('#canvas').boundingBox();
  check(Math.abs(box.width - 1024) <= 1 && Math.abs(box.height - 768) <= 1 && Math.abs(box.x - 171) <= 1,
        `landscape: the shop takes the centred 4:3 area (${box.width} x ${box.height} at ${box.x})`);
  const shot = await page.locator('#canvas').screenshot({ path: path.join(outDir, 'shop_landscape.png') });
  const ref = base + '/headless/shop.png';
  const upright = await distanceTurned(page, shot, ref, 'ccw');
  const wrong = await distanceTurned(page, shot, ref, 'cw');
  const unturned = await distanceTurned(page, shot, ref, 'none');
  const d = (v) => v.toFixed(1);
  check(upright < 12 && upright * 3 < wrong && upright * 3 < unturned,
        `landscape: the shop is the headless shop turned upright (distance ${d(upright)}; turned the other way ${d(wrong)}, unturned ${d(unturned)})`);
  // The first item to the cart.
  const from = await designToPage(page, 574, 711), to = await designToPage(page, 230, 627);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  await waitGame(page, 0.6);
  const balance = ((await storeText(page)) || '').split('\n').find((l) => l.startsWith('i Current_Balence '));
  const left = balance ? Number(balance.split(' ')[2]) : NaN;
  check(left >= 100 && left <= 130, `landscape: the dragged item is bought (${balance})`);
  await page.screenshot({ path: path.join(outDir, 'shop_landscape_bought.png') });
  await context.close();
}

// The start's pictures go to the GPU from the browser's own decoder: the splash's are taken
// up by its first frames, and the texels the browser's premultiplied decode gives are those of
// the renderer's premultiplied() (round(c * a / 255)) on the file's straight colours.
async function pictureFlow(browser) {
  const context = await browser.newContext({ viewport: { width: 600, height: 800 } });
  const page = await context.newPage();
  await load(page);
  await waitGame(page, 0.5);
  const boot = await page.evaluate(() => {
    // The first pack and the parts of it this language got.
    const first = TAVRIN_SITE.packs[0];
    const pictures = TAVRIN_SITE.packs.filter((p) => p === first || p.base === first.name)
        .flatMap((p) => (p.files || []).map((f) => f[0])).filter((n) => n.endsWith('.png') && Module.FS.analyzePath('/assets/' + n).exists);
    return { pictures, left: pictures.filter((n) => Module.tavrinPictures.has('/assets/' + n)) };
  });
  check(boot.pictures.length > 0 && boot.left.length === 0,
        `the splash's ${boot.pictures.length} pictures went up from the browser's decode (not taken: ${boot.left.join(', ')})`);
  // A pack's index: a "SIZE PATH" line per file, an empty line, the files; anything else is refused.
  const index = await page.evaluate(() => {
    const enc = (t) => new TextEncoder().encode(t);
    const read = (t) => { try { return JSON.stringify(tavrinPackIndex('x.pack', enc(t))); } catch (e) { return 'refused'; } };
    return [['\n', '[]'], ['3 a b.png\n2 c\n\nAAABB', '[["a b.png",15,3],["c",18,2]]'], ['1 a\n\n\n', '[["a",5,1]]'],
            ['3 a\n\nAA', 'refused'], ['3 a\n\nAAAA', 'refused'], ['3 a\nAAA', 'refused'], ['x a\n\nA', 'refused'], ['', 'refused']]
        .map(([t, want]) => [t, want, read(t)]).filter(([, want, got]) => want !== got);
  });
  check(index.length === 0, `a pack's index is read, and a broken one refused (wrong: ${JSON.stringify(index)})`);
  // Every language's and currency's pictures of those packs (each pack's own index names them).
  const names = await page.evaluate(async () => {
    const out = [];
    for (const p of TAVRIN_SITE.packs.filter((q) => q.screen && !/^level_/.test(q.screen))) {
      const bytes = new Uint8Array(await (await fetch(p.url)).arrayBuffer());
      out.push(...tavrinPackIndex(p.url, bytes).map((f) => f[0]).filter((n) => n.endsWith('.png')));
    }
    return out;
  });
  const differ = await page.evaluate(async (names) => {
    const gl = document.createElement('canvas').getContext('webgl');
    const texels = (bitmap) => {
      const t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
      const fb = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t, 0);
      const px = new Uint8Array(bitmap.width * bitmap.height * 4);
      gl.readPixels(0, 0, bitmap.width, bitmap.height, gl.RGBA, gl.UNSIGNED_BYTE, px);
      gl.deleteFramebuffer(fb);
      gl.deleteTexture(t);
      return px;
    };
    const out = [];
    for (const name of names) {
      const blob = await (await fetch('/ref/' + name)).blob();
      const as = (premultiplyAlpha) => createImageBitmap(blob, { premultiplyAlpha, colorSpaceConversion: 'none' });
      const straight = texels(await as('none')), got = texels(await as('premultiply'));
      let bad = 0;
      for (let i = 0; i < straight.length; i += 4) {
        const a = straight[i + 3];
        for (let c = 0; c < 3; ++c) if (got[i + c] !== Math.floor((straight[i + c] * a + 127) / 255)) ++bad;
        if (got[i + 3] !== a) ++bad;
      }
      if (bad) out.push(`${name} (${bad})`);
    }
    return out;
  }, names);
  check(names.length > 0 && differ.length === 0,
        `the browser's premultiplied pictures are the renderer's texels (${names.length} pictures; differing: ${differ.join(', ')})`);
  await context.close();
}

// The voice's clips are Ogg Opus, decoded by the browser to their listed lengths; a browser that
// cannot decode Ogg Opus (canPlayType says so, as older Safari does: forced here) fetches the
// mp3 copies of the voice's packs instead, and its clips decode too.
async function voiceFlow(browser) {
  for (const opus of [true, false]) {
    const context = await browser.newContext({ viewport: { width: 600, height: 800 } });
    if (!opus) {
      await context.addInitScript(() => {
        const can = HTMLMediaElement.prototype.canPlayType;
        HTMLMediaElement.prototype.canPlayType = function (type) { return /opus/i.test(type) ? '' : can.call(this, type); };
      });
    }
    const page = await context.newPage();
    const fetched = [];
    page.on('requestfinished', (r) => fetched.push(new URL(r.url()).pathname.slice(1)));
    await load(page);
    await page.keyboard.press('Shift');  // a gesture: the audio context starts and decodes
    const clips = ['you_have', 'take_card', '5', 'thousand'];
    await page.waitForFunction((names) => names.every((n) => Module.tavrinAudio.buffers.has(`/assets/voice/${n}.opus`)),
                               clips, { timeout: 300000 });
    const got = await page.evaluate(async (names) => {
      const list = new TextDecoder().decode(Module.FS.readFile('/assets/voice/clips.txt'));
      const listed = Object.fromEntries(list.split('\n').filter((l) => l && l[0] !== '#').map((l) => l.split(' ').slice(0, 2)));
      const out = [];
      for (const n of names) {
        const bytes = Module.FS.readFile(`/assets/voice/${n}.opus`);
        const buf = await Module.tavrinAudio.buffers.get(`/assets/voice/${n}.opus`);
        out.push({ n, ogg: String.fromCharCode(...bytes.slice(0, 4)) === 'OggS', seconds: buf ? buf.duration : null,
                   listed: Number(listed[n]) });
      }
      const voice = TAVRIN_SITE.packs.filter((p) => p.base === 'voice' && p.variant === 'en')[0];
      return { clips: out, url: voice.url, mp3: voice.mp3 && voice.mp3.url };
    }, clips);
    const kind = opus ? 'Ogg Opus' : 'mp3 (no Ogg Opus in this browser)';
    const opusPack = /^assets-voice\.lang-en\.[0-9a-f]{12}\.pack$/, mp3Pack = /^assets-voice\.lang-en\.mp3\.[0-9a-f]{12}\.pack$/;
    const voicePacks = fetched.filter((f) => opusPack.test(f) || mp3Pack.test(f));
    check(voicePacks.length > 0 && voicePacks.every((f) => f === got.url) && (opus ? opusPack : mp3Pack).test(got.url) &&
          (opus ? got.mp3 !== got.url : got.mp3 === got.url),
          `${kind}: the voice comes in ${opus ? 'its pack' : 'its pack\'s mp3 copy'} (fetched: ${voicePacks.join(', ')})`);
    check(got.clips.every((c) => c.ogg === opus), `${kind}: the clips' bytes are ${kind} (${JSON.stringify(got.clips)})`);
    // Both give back exactly the clip (the mp3s' gapless header: without it, some 50 ms more).
    check(got.clips.every((c) => c.seconds !== null && Math.abs(c.seconds - c.listed) <= 0.002),
          `${kind}: every clip decodes to its listed length (${got.clips.map((c) => `${c.n} ${c.seconds} of ${c.listed}`).join(', ')})`);
    await context.close();
  }
}

runInBrowser(async (browser) => {
  await voiceFlow(browser);
  await pictureFlow(browser);
  await mouseFlow(browser);
  await touchFlow(browser);
  await landscapeFlow(browser);
}, 'all browser checks passed');
