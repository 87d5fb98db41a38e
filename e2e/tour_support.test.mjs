// A new organisation's first start in the real program: the first-run card, the setup wizard's
// six steps (the add button highlighted on the products page, the card over the cashier screen),
// then "Lapor Kendala / CS": a ticket with a screenshot, and the assistant's answer within one
// poll of the open ticket.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { byText, byTextIn, clickWhenFree, screenshot, signInAs, waitForSeeding, waitForShell } from './lib/steps.mjs';

const NEW_SHOP = {
  organization_name: 'Kedai Baru Pandu',
  industry_type: 'fnb',
  owner_name: 'Sekar Ayu',
  email: 'sekar@kedaibaru.test',
  password: 'kedai-baru-2026',
  outlet_name: 'Kedai Baru Pusat',
};
const POLL_MS = 8000;

let cloud;
let dataHome;
let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-tour-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-tour-last').catch(() => undefined);
  await program?.stop();
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

/** The step card shown, once it has found its place: its number, its kind and its title. */
async function stepCard(driver, number) {
  const card = await driver.wait(until.elementLocated(By.css(`[data-tour-card][data-tour-step="${number}"]`)), 20000);
  return {
    card,
    kind: await card.getAttribute('data-tour-card'),
    title: await card.findElement(By.css('#tour-step-title')).getText(),
  };
}

test('a new shop walks the setup wizard and reports a problem to support', { timeout: 240000 }, async (t) => {
  const registered = await fetch(`${cloud.apiBaseUrl}/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(NEW_SHOP),
  });
  assert.equal(registered.status, 201, `the shop registers: ${await registered.clone().text()}`);

  program = await startProgram({ dataHome });
  const { driver } = program;
  await signInAs(driver, { email: NEW_SHOP.email, password: NEW_SHOP.password });
  await waitForShell(driver);
  await waitForSeeding(driver);

  // First start: the invitation, and "Pandu saya" starts the wizard at home.
  const invite = await driver.wait(until.elementLocated(By.css('[data-help-invite]')), 20000);
  assert.match(await invite.getText(), /Baru di Quilby\?/);
  await clickWhenFree(driver, () => invite.findElement(byTextIn('button', 'Pandu saya')), '"Pandu saya"');

  const expected = [
    ['beranda', 'centred', 'Selamat datang di Quilby 👋'],
    ['products', 'target', 'Langkah 1 — Produk'],
    ['categories', 'centred', 'Langkah 2 — Kategori'],
    ['pos', 'centred', 'Langkah 3 — Kasir (POS)'],
    ['settings', 'centred', 'Langkah 4 — Pengaturan'],
    ['beranda', 'centred', 'Toko Anda siap! 🎉'],
  ];
  for (const [i, [screen, kind, title]] of expected.entries()) {
    const step = await stepCard(driver, i + 1);
    assert.equal(step.title, title, `step ${i + 1}`);
    assert.equal(step.kind, kind, `step ${i + 1} (${title})`);
    await driver.wait(until.elementLocated(By.css(`[data-screen="${screen}"]`)), 20000);
    if (screen === 'products') {
      const add = await driver.findElement(By.css('[data-tour="products-add"]'));
      assert.ok(await add.isDisplayed(), 'the add button is there to highlight');
      t.diagnostic(`a highlighted step: ${await screenshot(driver, 'quilby-tour-products')}`);
    }
    if (screen === 'pos') t.diagnostic(`the card over the cashier: ${await screenshot(driver, 'quilby-tour-pos')}`);
    await step.card.findElement(byTextIn('button', i + 1 === expected.length ? 'Selesai' : 'Lanjut')).click();
  }
  await driver.wait(async () => (await driver.findElements(By.css('[data-tour-card]'))).length === 0, 10000);
  // The invitation is done with: it stays away.
  assert.equal((await driver.findElements(By.css('[data-help-invite]'))).length, 0);

  // A screenshot of the program itself goes with the ticket.
  const shot = path.join(dataHome, 'layar-kasir.png');
  writeFileSync(shot, await driver.takeScreenshot(), 'base64');
  await clickWhenFree(driver, () => driver.findElement(By.css('button[aria-label="Butuh panduan?"]')), 'the help tab');
  await driver.wait(until.elementLocated(byText('span', 'Lapor Kendala / CS')), 10000).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="support"]')), 20000);
  await driver.wait(until.elementLocated(byText('p', 'Belum ada tiket')), 20000);
  await clickWhenFree(driver, () => driver.findElement(By.xpath('//button[normalize-space(.)="Buat Tiket"]')), '"Buat Tiket"');
  const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="new-ticket-title"]')), 10000);
  await dialog.findElement(By.css('input[placeholder^="mis. Struk"]')).sendKeys('Struk tidak tercetak setelah update');
  await dialog.findElement(By.css('textarea')).sendKeys('Setelah update, tombol Cetak Struk tidak mengeluarkan apa-apa.');
  await dialog.findElement(By.css('input[type="file"]')).sendKeys(shot);
  await driver.wait(until.elementLocated(By.css('[data-attachment]')), 20000, 'the screenshot did not upload');
  const sentAt = Date.now();
  await dialog.findElement(byTextIn('button', 'Kirim Tiket')).click();

  // The new ticket opens; the assistant has answered by the next poll at the latest.
  const view = await driver.wait(until.elementLocated(By.css('[data-ticket]')), 20000);
  await driver.wait(
    async () => (await view.findElements(By.css('[data-message="agent"]'))).length > 0,
    POLL_MS + 4000,
    'no answer from the AI CS within one poll',
  );
  assert.ok(Date.now() - sentAt < POLL_MS + 4000);
  const mine = await view.findElement(By.css('[data-message="merchant"]'));
  assert.equal((await mine.findElements(By.css('[data-attachment-link] img'))).length, 1, 'the screenshot is in the ticket');
  assert.match(await view.findElement(By.css('[data-message="agent"]')).getText(), /AI CS Quilby/);
  t.diagnostic(`the answered ticket: ${await screenshot(driver, 'quilby-support-ticket')}`);
});
