export { joinClassNames } from './tableKit/joinClassNames';
export { Table, TableHead, TableBody, TableRow, TableHeaderCell, TableCell } from './tableKit/Table';
export type { TableDensity, SortDir } from './tableKit/Table';
export { SelectField, type SelectOption } from './tableKit/SelectField';
export { TablePagination, type TablePaginationProps } from './tableKit/TablePagination';
export { pageList, type PageItem } from './tableKit/pageList';
export { TableEmptyState } from './tableKit/TableEmptyState';
export { DataTable, type DataTableColumn, type DataTableProps } from './tableKit/DataTable';
export { Badge, type BadgeVariant, type BadgeAppearance } from './tableKit/Badge';
