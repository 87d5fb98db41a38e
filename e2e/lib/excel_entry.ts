// What the save-chain journey calls in the page.
export {
  excelWorkbookBytes,
  writeExcelWorkbook,
  XLSX_FILE,
} from "../../web/shared/excel";
export {
  browserDownload,
  saveBinaryFile,
} from "../../web/shared/files/save_binary_file";
export { bytesToList } from "../../web/host/fs";
