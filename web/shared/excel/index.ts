// The shared spreadsheet writer: the workbook in the house style, its saving, and the ready
// exports that pages call with plain records.
export {
  EXCEL_PALETTE,
  columnLetter,
  excelCellValue,
  excelWorkbookBytes,
  formatExcelDate,
  type ExcelAlign,
  type ExcelColumn,
  type ExcelFormat,
  type ExcelRecord,
  type ExcelSheetSpec,
} from './workbook';
export { exportDate, writeExcelWorkbook, XLSX_FILE } from './write_excel_workbook';
export {
  exportEquipmentXlsx,
  exportIngredientsXlsx,
  exportPurchaseOrdersXlsx,
  exportRecipesXlsx,
  exportSuppliersXlsx,
  exportSuppliesXlsx,
  exportSupplyChainXlsx,
} from './supply_exports';
export { equipmentLogsByName, rowsOf, runSupplyExport, type SupplyExportId } from './supply_chain_fetches';
export {
  EQUIPMENT_CATEGORY_LABELS,
  EQUIPMENT_CONDITION_LABELS,
  MAINTENANCE_TYPE_LABELS,
  SUPPLY_CATEGORY_LABELS,
} from './supply_exports';
export { exportBpjsXlsx, exportStockOpnameXlsx, exportTransferNoteXlsx, INDONESIAN_MONTHS } from './document_exports';

import { columnLetter, formatExcelDate, EXCEL_PALETTE } from './workbook';
import { writeExcelWorkbook } from './write_excel_workbook';
import * as supply from './supply_exports';
import * as documents from './document_exports';

/** The module as one object, for callers that take it whole. */
export const ExcelExport = {
  writeExcelWorkbook,
  formatExcelDate,
  columnLetter,
  EXCEL_PALETTE,
  exportSuppliersXlsx: supply.exportSuppliersXlsx,
  exportIngredientsXlsx: supply.exportIngredientsXlsx,
  exportRecipesXlsx: supply.exportRecipesXlsx,
  exportPurchaseOrdersXlsx: supply.exportPurchaseOrdersXlsx,
  exportSuppliesXlsx: supply.exportSuppliesXlsx,
  exportEquipmentXlsx: supply.exportEquipmentXlsx,
  exportSupplyChainXlsx: supply.exportSupplyChainXlsx,
  exportBpjsXlsx: documents.exportBpjsXlsx,
  exportStockOpnameXlsx: documents.exportStockOpnameXlsx,
  exportTransferNoteXlsx: documents.exportTransferNoteXlsx,
};
