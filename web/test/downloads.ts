// Outside the desktop host a file leaves as a browser download: these catch each one's name and
// blob, and read a caught workbook back with ExcelJS.
import ExcelJS from 'exceljs';
import { afterEach, beforeEach, expect, vi } from 'vitest';

export interface Download {
  name: string;
  blob: Blob;
}

export const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

/** Catches the downloads of each test of the file; `list()` holds them in order. */
export function catchDownloads(): {
  list(): Download[];
  lastWorkbook(): Promise<{ name: string; wb: ExcelJS.Workbook }>;
} {
  let downloads: Download[] = [];
  let blobs = new Map<string, Blob>();
  beforeEach(() => {
    downloads = [];
    blobs = new Map();
    URL.createObjectURL = (blob: Blob) => {
      const url = `blob:test/${blobs.size}`;
      blobs.set(url, blob);
      return url;
    };
    URL.revokeObjectURL = () => {};
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push({ name: this.download, blob: blobs.get(this.href)! });
    });
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });
  return {
    list: () => downloads,
    async lastWorkbook() {
      const d = downloads.at(-1);
      if (!d) throw new Error('nothing was downloaded');
      expect(d.blob.type).toBe(XLSX_TYPE);
      const wb = new ExcelJS.Workbook();
      await wb.xlsx.load(await d.blob.arrayBuffer());
      return { name: d.name, wb };
    },
  };
}
