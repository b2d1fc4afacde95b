/**
 * Marks a table of English texts that are shown later through `translate` (e.g. labels chosen at
 * run time). The texts check of the tests reads every string of such a table.
 */
export function textTable<const T>(table: T): T {
  return table;
}
