// Purchasing in the real program: the manager makes a purchase order for two raw materials,
// approves it with the owner's PIN, sends it to the supplier by WhatsApp (the outbox holds the
// exact text) and receives it in two deliveries; the materials' stock and history follow, and a
// recipe's cost of goods applied to a product shows on the products page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, until } from "selenium-webdriver";
import {
  cloudPort,
  demoUser,
  getJson,
  signInByEmail,
  startCloud,
} from "./lib/cloud.mjs";
import { startProgram } from "./lib/program.mjs";
import {
  byText,
  byTextIn,
  clickWhenFree,
  openScreen,
  retype,
  screenshot,
  signInAs,
  waitForSeeding,
  waitForShell,
  waitForToast,
} from "./lib/steps.mjs";

let cloud;
let dataHome;
let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), "quilby-e2e-purchasing-"));
});

after(async () => {
  if (program)
    await screenshot(program.driver, "quilby-purchasing-last").catch(
      () => undefined,
    );
  await program?.stop();
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

const dialog = (driver, id) =>
  driver.wait(
    until.elementLocated(
      By.css(`[role="dialog"][aria-labelledby="${id}-title"]`),
    ),
    10000,
  );

/** Chooses the option of a select whose text starts with `text`. */
async function choose(select, text) {
  const option = await select.findElement(
    By.xpath(
      `.//option[starts-with(normalize-space(.), ${JSON.stringify(text)})]`,
    ),
  );
  await option.click();
}

/** A select or field of a dialog by the text of its label. */
const field = (scope, label, tag = "input") =>
  scope.findElement(
    By.xpath(
      `.//label[starts-with(normalize-space(.), ${JSON.stringify(label)})]//${tag}`,
    ),
  );

test(
  "a purchase order from draft to two deliveries, and a recipe priced onto a product",
  { timeout: 240000 },
  async (t) => {
    const ownerToken = await signInByEmail(cloud.apiBaseUrl, "owner");
    const api = (p) => getJson(cloud.apiBaseUrl, ownerToken, p);
    const post = async (p, body) => {
      const res = await fetch(`${cloud.apiBaseUrl}${p}`, {
        method: "POST",
        headers: {
          Authorization: `Bearer ${ownerToken}`,
          "Content-Type": "application/json",
        },
        body: JSON.stringify(body),
      });
      if (!res.ok) throw new Error(`${p}: ${res.status} ${await res.text()}`);
      return res.json();
    };
    const main = (await api("/outlets")).body.data.find(
      (o) => o.code === "KSP",
    );
    const orgId = (await api("/users/me")).body.org_id;
    await post("/import/suppliers", {
      outlet_id: main.id,
      rows: [{ name: "CV Sumber Pangan", phone: "0812-3456-7890" }],
    });
    const flour = await post("/ingredients", {
      outlet_id: main.id,
      name: "Tepung Terigu",
      unit: "gram",
      cost_per_unit: 12,
    });
    const milk = await post("/ingredients", {
      outlet_id: main.id,
      name: "Susu Segar",
      unit: "ml",
      cost_per_unit: 20,
    });
    const material = async (m) => (await api(`/ingredients/${m.id}`)).body;

    program = await startProgram({ dataHome });
    const { driver } = program;
    const manager = demoUser("manager");
    await signInAs(driver, {
      email: manager.email,
      password: manager.password,
    });
    await waitForShell(driver);
    await waitForSeeding(driver);
    assert.equal(
      await driver.executeScript(
        "return localStorage.getItem('quilby_outlet')",
      ),
      main.id,
      "the manager works at the main outlet",
    );

    // The order and its two lines, each priced from the material's unit.
    await openScreen(driver, "catalog", "purchaseOrders");
    await clickWhenFree(
      driver,
      () => driver.findElement(byText("button", "Buat PO")),
      "the new order button",
    );
    let form = await dialog(driver, "po-create");
    await driver.wait(
      async () => (await form.findElements(By.css("option"))).length === 2,
      10000,
      "no supplier to choose",
    );
    await choose(await field(form, "Supplier", "select"), "CV Sumber Pangan");
    await form.findElement(byTextIn("button", "Buat PO")).click();
    await waitForToast(driver, "PO dibuat: PO-KSP-");
    const detail = await driver.wait(
      until.elementLocated(By.css('[data-testid="po-detail"]')),
      10000,
    );
    const orderId = await detail.getAttribute("data-po");

    for (const [name, quantity, unit, price] of [
      ["Tepung Terigu", "2", "kg", "12000"],
      ["Susu Segar", "5", "liter", "20000"],
    ]) {
      await clickWhenFree(
        driver,
        () => driver.findElement(byText("button", "Tambah Item")),
        "the add-line button",
      );
      form = await dialog(driver, "po-line");
      await choose(await field(form, "Bahan Baku", "select"), name);
      await retype(await field(form, "Jumlah"), quantity);
      await choose(await field(form, "Satuan", "select"), unit);
      assert.equal(
        await (await field(form, "Harga per Unit")).getAttribute("value"),
        price,
        `${name} priced per ${unit}`,
      );
      await form.findElement(byTextIn("button", "Tambah")).click();
      await driver.wait(until.stalenessOf(form), 10000);
    }
    await driver.wait(
      async () =>
        (await driver
          .findElement(By.css('[data-testid="po-total"]'))
          .getText()) === "Rp 124.000",
      10000,
      "the total",
    );

    // The manager approves with the owner's PIN.
    await clickWhenFree(
      driver,
      () => driver.findElement(byText("button", "Setujui")),
      "the approve button",
    );
    await dialog(driver, "po-approve");
    const pin = demoUser("owner").pin;
    for (let i = 0; i < pin.length; i++)
      await driver
        .findElement(By.css(`input[aria-label="Digit PIN ${i + 1}"]`))
        .sendKeys(pin[i]);
    await waitForToast(driver, "PO disetujui");

    await clickWhenFree(
      driver,
      () => driver.findElement(byText("button", "Pesan ke Supplier")),
      "the order button",
    );
    const ordering = await dialog(driver, "po-order");
    await ordering
      .findElement(
        By.xpath('.//button[.//span[normalize-space(.)="Kirim via WhatsApp"]]'),
      )
      .click();
    await waitForToast(driver, "✅ Pesan WhatsApp terkirim ke 6281234567890");
    const order = (await api(`/purchase-orders/${orderId}`)).body;
    assert.equal(order.status, "ordered");
    const store = (
      await getJson(
        cloud.apiBaseUrl,
        ownerToken,
        `/settings/receipt-template?outlet_id=${main.id}`,
      )
    ).body;
    const outbox = (
      await getJson(
        cloud.apiBaseUrl,
        ownerToken,
        `/test/whatsapp/outbox?org_id=${orgId}`,
      )
    ).body.data;
    assert.equal(outbox.at(-1).phone, "6281234567890");
    assert.equal(
      outbox.at(-1).message,
      [
        "Yth. *CV Sumber Pangan*,",
        `Bersama ini kami kirimkan Purchase Order dari *${store.store_name}*:`,
        "📋 *PURCHASE ORDER*",
        `No. PO: ${order.po_number}`,
        `Tanggal: ${order.order_date}`,
        "*Detail Pesanan:*",
        "  1. Tepung Terigu — 2 kg × Rp 12.000 = *Rp 24.000*",
        "  2. Susu Segar — 5 liter × Rp 20.000 = *Rp 100.000*",
        "*Total: Rp 124.000*",
        "Mohon konfirmasi ketersediaan barang dan estimasi pengiriman.",
        "Terima kasih atas kerjasamanya.",
        "Hormat kami,",
        `*${store.store_name}*`,
        ...(store.store_phone ? [`📞 ${store.store_phone}`] : []),
      ].join("\n"),
    );

    // The first delivery: 1.5 kg of flour with its batch, no milk yet.
    const [flourLine, milkLine] = order.items;
    await clickWhenFree(
      driver,
      () => driver.findElement(byText("button", "Terima Barang")),
      "the receive button",
    );
    let receiving = await dialog(driver, "po-receive");
    const qty = (line) =>
      receiving.findElement(
        By.css(`[data-testid="receive-${line.id}"] input[type="number"]`),
      );
    await retype(await qty(flourLine), "1.5");
    await (
      await receiving.findElement(
        By.xpath(
          `.//*[@data-testid="receive-${flourLine.id}"]//label[starts-with(normalize-space(.), "Batch")]//input`,
        ),
      )
    ).sendKeys("TG-01");
    await retype(await qty(milkLine), "0");
    await receiving.findElement(byTextIn("button", "Terima Barang")).click();
    const done = await dialog(driver, "po-received");
    t.diagnostic(
      `first delivery: ${await screenshot(driver, "quilby-po-received")}`,
    );
    await done.findElement(byTextIn("button", "Tutup")).click();
    assert.equal(
      (await api(`/purchase-orders/${orderId}`)).body.status,
      "partial",
    );
    assert.equal(
      (await material(flour)).current_stock,
      1500,
      "kilograms arrive as grams",
    );
    assert.equal((await material(milk)).current_stock, 0);

    // The second lists only what is short, prefilled with the rest.
    await clickWhenFree(
      driver,
      () => driver.findElement(byText("button", "Terima Barang")),
      "the receive button",
    );
    receiving = await dialog(driver, "po-receive");
    assert.equal(await (await qty(flourLine)).getAttribute("value"), "0.5");
    assert.equal(await (await qty(milkLine)).getAttribute("value"), "5");
    await receiving.findElement(byTextIn("button", "Terima Barang")).click();
    await (
      await dialog(driver, "po-received")
    )
      .findElement(byTextIn("button", "Tutup"))
      .click();
    await driver.wait(
      until.elementLocated(byText("button", "Cetak Bukti Terima")),
      10000,
    );
    t.diagnostic(`received: ${await screenshot(driver, "quilby-po-detail")}`);
    await driver.findElement(byText("button", "Cetak Bukti Terima")).click();
    const note = await driver.wait(
      until.elementLocated(By.css("#print-overlay [data-document]")),
      10000,
    );
    assert.match(await note.getText(), /BUKTI TERIMA BARANG/);
    t.diagnostic(
      `receiving note: ${await screenshot(driver, "quilby-po-receiving-note")}`,
    );
    await driver
      .findElement(
        By.xpath(
          '//*[@id="print-overlay"]//button[normalize-space(.)="✕ Tutup"]',
        ),
      )
      .click();
    await driver.wait(
      async () =>
        (await driver.findElements(By.css("#print-overlay"))).length === 0,
      10000,
    );
    assert.equal(
      (await api(`/purchase-orders/${orderId}`)).body.status,
      "received",
    );
    assert.equal((await material(flour)).current_stock, 2000);
    assert.equal(
      (await material(milk)).current_stock,
      5000,
      "litres arrive as millilitres",
    );
    const receipts = (
      await api("/accounting/journals?source_type=purchase_receipt")
    ).body.data;
    assert.equal(receipts.length, 2, "one entry per delivery");

    // The materials page shows the stock and its history.
    await openScreen(driver, "catalog", "ingredients");
    const flourRow = await driver.wait(
      until.elementLocated(By.css(`[data-testid="ingredient-${flour.id}"]`)),
      20000,
    );
    await driver.wait(
      async () =>
        (await flourRow
          .findElement(By.css('[data-testid="stock"]'))
          .getText()) === "2000 gram",
      10000,
    );
    await driver
      .findElement(
        By.xpath('//button[@role="tab"][normalize-space(.)="Riwayat Stok"]'),
      )
      .click();
    await driver.wait(
      until.elementLocated(By.xpath('//td[normalize-space(.)="+1500 gram"]')),
      10000,
    );
    await driver.findElement(By.xpath('//td[normalize-space(.)="+500 gram"]'));
    await driver.findElement(By.xpath('//td[normalize-space(.)="+5000 ml"]'));
    await driver.findElement(By.xpath('//td[normalize-space(.)="TG-01"]'));
    t.diagnostic(
      `history: ${await screenshot(driver, "quilby-ingredients-history")}`,
    );

    // A recipe of both materials: 100 g of flour and 0.2 litre of milk, HPP 1,200 + 4,000.
    const product = (await api("/products?per_page=100")).body.data.find(
      (p) => (p.variants ?? []).length > 0,
    );
    await driver.findElement(byText("button", "Resep")).click();
    await driver.wait(
      until.elementLocated(By.css('[data-screen="recipes"]')),
      20000,
    );
    await clickWhenFree(
      driver,
      () =>
        driver.findElement(
          By.css(`[data-testid="recipe-product-${product.id}"]`),
        ),
      "the product",
    );
    for (const [name, quantity, unit] of [
      ["Tepung Terigu", "100", null],
      ["Susu Segar", "0.2", "liter"],
    ]) {
      await clickWhenFree(
        driver,
        () => driver.findElement(byText("button", "Tambah Bahan")),
        "the add-material button",
      );
      form = await dialog(driver, "recipe-add");
      await choose(await field(form, "Bahan Baku", "select"), name);
      await retype(await field(form, "Jumlah per Porsi"), quantity);
      if (unit) await choose(await field(form, "Satuan", "select"), unit);
      await form.findElement(byTextIn("button", "Tambah")).click();
      await driver.wait(until.stalenessOf(form), 10000);
    }
    await driver.wait(
      async () =>
        (await driver
          .findElement(By.css('[data-testid="recipe-hpp"]'))
          .getText()) === "Rp 5.200",
      10000,
      "the HPP",
    );
    await clickWhenFree(
      driver,
      () => driver.findElement(byText("button", "Terapkan HPP ke Produk")),
      "the apply button",
    );
    await waitForToast(driver, "HPP produk diperbarui ke Rp 5.200");
    t.diagnostic(`recipe: ${await screenshot(driver, "quilby-recipe")}`);

    await openScreen(driver, "catalog", "products");
    const row = await driver.wait(
      until.elementLocated(By.css(`[data-testid="product-${product.id}"]`)),
      20000,
    );
    await driver.wait(
      async () => (await row.getText()).includes("5.200"),
      10000,
      "the products page shows the new cost",
    );
    t.diagnostic(
      `products: ${await screenshot(driver, "quilby-products-hpp")}`,
    );
  },
);
