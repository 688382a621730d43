// SPDX-License-Identifier: MIT
// What the browser tests share: checks that note failures and go on, and one run of a test's
// flows in a browser that ends the process with the result.
'use strict';
const { chromium } = require('playwright-core');

const failures = [];

function check(ok, what) {
  if (!ok) failures.push(what);
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
}

// Runs `flows(browser)` in headless Chromium, then exits 1 if a check failed, else prints `passed`.
async function runInBrowser(flows, passed) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  try {
    await flows(browser);
  } catch (e) {
    check(false, 'the browser run finished (' + (e && e.stack ? e.stack : e) + ')');
  } finally {
    await browser.close();
  }
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log(passed);
}

module.exports = { check, runInBrowser };
