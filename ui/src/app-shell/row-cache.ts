// Each chat's list row kept while what it reads stays the same, so one change recomputes only the rows it
// touches: the row is made again when an input differs (by identity) or the clock left the span it holds for.
import { currentLanguage } from "../i18n";

interface Held<Row> {
  inputs: readonly unknown[];
  from: number;
  until: number;
  row: Row;
}

export class RowCache<Row> {
  private held = new Map<string, Held<Row>>();
  private language = currentLanguage();
  private seen = new Set<string>();

  /** The row of `key` for these inputs at `now`; `make` answers a new row and until when it holds. */
  row(key: string, inputs: readonly unknown[], now: number, make: () => { row: Row; until: number }): Row {
    this.seen.add(key);
    const kept = this.held.get(key);
    if (kept && now >= kept.from && now < kept.until && sameInputs(kept.inputs, inputs)) return kept.row;
    const { row, until } = make();
    this.held.set(key, { inputs, from: now, until, row });
    return row;
  }

  /** Starts a pass over the rows: a change of language drops them all. */
  begin(): void {
    const language = currentLanguage();
    if (language !== this.language) this.held.clear();
    this.language = language;
    this.seen = new Set();
  }

  /** Ends a pass: rows not asked for in it are dropped. */
  end(): void {
    for (const key of this.held.keys()) if (!this.seen.has(key)) this.held.delete(key);
  }
}

function sameInputs(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}
