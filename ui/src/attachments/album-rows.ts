// How many photos stand in each row of an album; counts above 10 use the rows of 10.
const ROWS: Readonly<Record<number, readonly number[]>> = {
  1: [1],
  2: [2],
  3: [1, 2],
  4: [2, 2],
  5: [2, 3],
  6: [3, 3],
  7: [3, 4],
  8: [2, 3, 3],
  9: [3, 3, 3],
  10: [3, 3, 4],
};

export function albumRows(count: number): readonly number[] {
  if (count < 1) return [];
  return ROWS[Math.min(count, 10)]!;
}

/** The photos cut into the album's rows, in order. */
export function albumLayout<T>(photos: readonly T[]): T[][] {
  const rows: T[][] = [];
  let at = 0;
  for (const size of albumRows(photos.length)) {
    rows.push(photos.slice(at, at + size));
    at += size;
  }
  if (at < photos.length) rows[rows.length - 1]!.push(...photos.slice(at));
  return rows;
}
