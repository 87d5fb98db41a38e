// What the import page saves through the host: the template workbook (one worksheet named after
// the kind, the field labels in bold with " *" on required ones, the examples below, every column
// 20 wide) and the error report.
import { saveBinaryFile } from '../../shared/files/save_binary_file';
import { XLSX_FILE } from '../../shared/excel';
import { IMPORT_FIELDS, IMPORT_KINDS, type ImportKind } from './import_fields';

export async function templateBytes(kind: ImportKind): Promise<Uint8Array> {
  const ExcelJS = (await import('exceljs')).default;
  const wb = new ExcelJS.Workbook();
  const info = IMPORT_KINDS.find((k) => k.key === kind)!;
  const ws = wb.addWorksheet(info.label);
  const fields = IMPORT_FIELDS[kind];
  ws.columns = fields.map(() => ({ width: 20 }));
  const head = ws.addRow(fields.map((f) => (f.required ? `${f.label} *` : f.label)));
  head.font = { bold: true };
  ws.addRow(fields.map((f) => f.example));
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

export async function saveTemplate(kind: ImportKind): Promise<boolean> {
  return saveBinaryFile(`template-import-${kind}.xlsx`, await templateBytes(kind), XLSX_FILE);
}

export function saveErrorReport(kind: ImportKind, csv: string): Promise<boolean> {
  return saveBinaryFile(`error-import-${kind}.csv`, new TextEncoder().encode(csv), {
    filterName: 'CSV',
    extension: 'csv',
    mimeType: 'text/csv',
  });
}
