export type PageItem = number | '…';

/** Page buttons with one neighbour each side of the current page; gaps shown as "…". */
export function pageList(page: number, totalPages: number): PageItem[] {
  if (totalPages <= 7) return Array.from({ length: totalPages }, (_, i) => i + 1);
  if (page - 1 <= 2) return [1, 2, 3, 4, 5, '…', totalPages];
  if (page + 1 >= totalPages - 1) {
    return [1, '…', totalPages - 4, totalPages - 3, totalPages - 2, totalPages - 1, totalPages];
  }
  return [1, '…', page - 1, page, page + 1, '…', totalPages];
}
