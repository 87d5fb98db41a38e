import { saveBinaryFile, type BinaryFileKind } from '../files/save_binary_file';
import { excelWorkbookBytes, type ExcelSheetSpec } from './workbook';

export const XLSX_FILE: BinaryFileKind = {
  filterName: 'Excel',
  extension: 'xlsx',
  mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
};

/** Builds the workbook and saves it: true when a file was written or handed to a download,
 *  false when every way of saving failed; a failure while building rejects. */
export async function writeExcelWorkbook(fileName: string, sheets: readonly ExcelSheetSpec[]): Promise<boolean> {
  const bytes = await excelWorkbookBytes(sheets);
  return saveBinaryFile(fileName, bytes, XLSX_FILE);
}

/** The date in export file names: today's UTC date, YYYY-MM-DD. */
export function exportDate(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
