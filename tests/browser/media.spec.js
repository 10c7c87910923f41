// The sample exam's media in headless Chromium: the pictures that questions ask about load at a
// readable size, option pictures among them, and the question about a recording has a player
// that loads and plays its clip. Screenshots of a picture question and the recording question.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const run = h.useSiteAndBrowser();

async function goto(page, question) {
  await page.click(`#jtwnav button[data-q="${question}"]`);
  await page.waitForSelector(`#jtwnav button.current[data-q="${question}"]`);
}

// The size of every picture in `selector` once each has loaded (0 × 0 for one that failed).
async function pictureSizes(page, selector) {
  await page.waitForFunction((s) => [...document.querySelectorAll(s)].every((i) => i.complete), selector);
  return page.$$eval(selector, (pictures) => pictures.map((i) => [i.naturalWidth, i.naturalHeight]));
}

test('pictures show what their questions ask and the recording plays', { timeout: 90000 }, async (t) => {
  const { page, errors } = await h.openPage(run.browser);
  page.setDefaultTimeout(15000);

  await t.test('the pattern question and the graphs as options', async () => {
    await h.login(page, run.site.base, 'P0001', 'ABC123');
    await page.click('#mpltd0');
    await page.click('#btn_mulai');
    await page.waitForSelector('#jtwsoal .jtwopt');
    await goto(page, 'q2');
    assert.match(await page.textContent('#jtwsoal .jtwstem'), /Pola pada gambar/);
    const [[width, height]] = await pictureSizes(page, '#jtwsoal .jtwstem img');
    assert.ok(width >= 400 && height >= 60, `the pattern is ${width} × ${height}`);
    await page.screenshot({ path: h.screenshotPath('picture-question.png') });

    await goto(page, 'q6');
    const options = await pictureSizes(page, '#jtwsoal .jtwopt img');
    assert.equal(options.length, 4, 'every option of the graph question has its picture');
    for (const [w, hgt] of options) assert.ok(w >= 150 && hgt >= 100, `an option picture is ${w} × ${hgt}`);
    await page.screenshot({ path: h.screenshotPath('option-pictures.png'), fullPage: true });
  });

  await t.test('the recording question has a player that plays its clip', async () => {
    const other = await h.openPage(run.browser);
    other.page.setDefaultTimeout(15000);
    await h.login(other.page, run.site.base, 'P0002', 'XYZ789');  // an auto-saved exam of the subject with the recording
    await other.page.waitForSelector('#jtwresume', { state: 'visible' });
    await other.page.click('#btn_resume');
    await other.page.waitForSelector('#jtwsoal .jtwopt');
    await goto(other.page, 'q2');
    assert.match(await other.page.textContent('#jtwsoal .jtwstem'), /Bunyi apakah yang terdengar pada rekaman\?/);
    assert.equal(await other.page.locator('#jtwsoal .jtwstem img').count(), 0, 'a recording is no picture');
    const player = other.page.locator('#jtwsoal .jtwstem audio[controls]');
    assert.ok(await player.isVisible());
    await other.page.waitForFunction(() => document.querySelector('#jtwsoal audio').readyState >= 3);
    const duration = await player.evaluate((a) => a.duration);
    assert.ok(duration > 2.5 && duration < 3.5, `the clip lasts ${duration} s`);
    await player.evaluate((a) => a.play());
    await other.page.waitForFunction(() => document.querySelector('#jtwsoal audio').currentTime > 0.3);
    await other.page.screenshot({ path: h.screenshotPath('recording-question.png') });

    await goto(other.page, 'q5');
    const [[width, height]] = await pictureSizes(other.page, '#jtwsoal .jtwstem img');
    assert.ok(width >= 300 && height >= 200, `the cell is ${width} × ${height}`);
    assert.deepEqual(other.errors, []);
  });

  assert.deepEqual(errors, []);
});
