// Each chat's list row kept while what it reads stays the same, so one change recomputes only the rows it
// touches: the row is made again when an input differs (by identity) or the clock left the span it holds for.
// A row is made only once something asks for it (the list asks only for the rows it draws).
import { currentLanguage } from "../i18n";

interface Made<Row> {
  row: Row;
  until: number;
}

interface Held<Row> {
  inputs: readonly unknown[];
  from: number;
  made: Made<Row> | null;
  get: () => Row;
}

export class RowCache<Row> {
  private held = new Map<string, Held<Row>>();
  private language = currentLanguage();
  private seen = new Set<string>();

  /** The row of `key` for these inputs at `now`, made by `make` (a new row and until when it holds) when first
   * asked for; the same function, answering the same row, while the kept one holds. */
  row(key: string, inputs: readonly unknown[], now: number, make: () => Made<Row>): () => Row {
    this.seen.add(key);
    const kept = this.held.get(key);
    if (kept && holdsAt(kept, now) && sameInputs(kept.inputs, inputs)) return kept.get;
    const held: Held<Row> = {
      inputs,
      from: now,
      made: null,
      get: () => (held.made ??= make()).row,
    };
    this.held.set(key, held);
    return held.get;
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

/** A made row holds within its span; one not made yet only at the moment it would have been made for. */
const holdsAt = <Row>(held: Held<Row>, now: number) => (held.made ? now >= held.from && now < held.made.until : now === held.from);

function sameInputs(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}
