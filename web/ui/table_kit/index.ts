export { joinClassNames } from './join_class_names';
export { Table, TableHead, TableBody, TableRow, TableHeaderCell, TableCell } from './table';
export type { TableDensity, SortDir } from './table';
export { SelectField, type SelectOption } from './select_field';
export { TablePagination, type TablePaginationProps } from './table_pagination';
export { pageList, type PageItem } from './page_list';
export { TableEmptyState } from './table_empty_state';
export { DataTable, type DataTableColumn, type DataTableProps } from './data_table';
export { Badge, type BadgeVariant, type BadgeAppearance } from './badge';
