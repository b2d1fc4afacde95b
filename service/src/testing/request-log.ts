// The test service's record of the API requests it received, for tests that count round trips.
export interface LoggedRequest {
  method: string;
  path: string;
  authorized: boolean;
  persona: string | null;
}

export class RequestLog {
  private items: LoggedRequest[] = [];

  add(item: LoggedRequest): void {
    this.items.push(item);
  }

  entries(): LoggedRequest[] {
    return [...this.items];
  }

  clear(): void {
    this.items = [];
  }
}
