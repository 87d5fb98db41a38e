// Steps the journeys share: finding things by their text, signing in, and screenshots.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { demo, demoUser } from './cloud.mjs';
import { invokeFromPage } from './program.mjs';

export const shots = process.env.QUILBY_E2E_SHOTS ?? os.tmpdir();

export const byText = (tag, text) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(text)}]`);
export const byTextStart = (tag, text) => By.xpath(`//${tag}[starts-with(normalize-space(.), ${JSON.stringify(text)})]`);
// The same, looked for inside an element only (an XPath from "//" searches the whole page).
export const byTextIn = (tag, text) => By.xpath(`.//${tag}[normalize-space(.)=${JSON.stringify(text)}]`);
export const byTextStartIn = (tag, text) => By.xpath(`.//${tag}[starts-with(normalize-space(.), ${JSON.stringify(text)})]`);

export async function waitForShell(driver) {
  await driver.wait(until.elementLocated(By.css('nav[aria-label="Menu utama"]')), 60000);
}

export async function userName(driver) {
  return driver.executeScript('return document.querySelector("[data-testid=user-name]")?.textContent ?? null');
}

export async function menuLabels(driver) {
  return driver.executeScript(
    'return [...document.querySelectorAll("nav[aria-label=\\"Menu utama\\"] [data-group]")].map((g) => g.getAttribute("data-group"))',
  );
}

/** The page's own picture, and the whole X screen next to it when there is one. */
export async function screenshot(driver, name) {
  const file = path.join(shots, `${name}.png`);
  writeFileSync(file, await driver.takeScreenshot(), 'base64');
  try {
    execFileSync('/usr/bin/import', ['-window', 'root', path.join(shots, `${name}-screen.png`)]);
  } catch {
    // No X screen to grab (the page's own picture is kept).
  }
  return file;
}

/** The demo cashier's PIN under the organisation code, on the first sign-in screen. */
export async function signInCashierWithPin(driver) {
  const code = await driver.wait(until.elementLocated(By.css('input[placeholder^="contoh"]')), 30000);
  await code.sendKeys(demo.organization.slug);
  await driver.findElement(byText('button', 'Lanjut')).click();
  for (const digit of demoUser('cashier').pin) await driver.findElement(byText('button', digit)).click();
  await waitForShell(driver);
}

export async function localQuery(driver, sql, params = []) {
  const r = await invokeFromPage(driver, 'db_query', { sql, params });
  if (r.error) throw new Error(`db_query failed: ${r.error}`);
  return r.ok;
}

/** Waits for the device's first download to finish. */
export async function waitForSeeding(driver, timeoutMs = 60000) {
  await driver.wait(async () => {
    const rows = await localQuery(driver, "SELECT value FROM device_info WHERE key = 'seeding_complete'");
    return rows?.[0]?.value === 'true';
  }, timeoutMs, 'the first download did not finish');
}
