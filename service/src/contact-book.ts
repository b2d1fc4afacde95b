// Connections between users (or personas) and the contact requests that lead to them.
import { randomUUID } from "node:crypto";

export type Relationship = "connected" | "request_sent" | "request_received" | "none";

export interface ContactRequest {
  id: string;
  fromId: string;
  toId: string;
}

const pairKey = (a: string, b: string) => (a < b ? `${a}/${b}` : `${b}/${a}`);

export class ContactBook {
  private readonly requests = new Map<string, ContactRequest>();
  private readonly connections = new Set<string>();
  /** "declinerId/senderId" of every declined request. */
  private readonly declined = new Set<string>();

  clear(): void {
    this.requests.clear();
    this.connections.clear();
    this.declined.clear();
  }

  relationship(userId: string, otherId: string): Relationship {
    if (this.connections.has(pairKey(userId, otherId))) return "connected";
    for (const request of this.requests.values()) {
      if (request.fromId === userId && request.toId === otherId) return "request_sent";
      if (request.fromId === otherId && request.toId === userId) return "request_received";
    }
    return "none";
  }

  /** Asks `toId` to connect, unless the two are connected or a request between them is open. */
  request(fromId: string, toId: string): void {
    if (this.relationship(fromId, toId) !== "none") return;
    const request: ContactRequest = { id: randomUUID(), fromId, toId };
    this.requests.set(request.id, request);
  }

  incoming(userId: string): ContactRequest[] {
    return [...this.requests.values()].filter((request) => request.toId === userId);
  }

  outgoing(userId: string): ContactRequest[] {
    return [...this.requests.values()].filter((request) => request.fromId === userId);
  }

  /** The open request addressed to the user. */
  requestTo(userId: string, requestId: string): ContactRequest | undefined {
    const request = this.requests.get(requestId);
    return request?.toId === userId ? request : undefined;
  }

  /** The ids the user is connected with. */
  connectionsOf(userId: string): string[] {
    return [...this.connections].flatMap((pair) => {
      const [a, b] = pair.split("/");
      return a === userId ? [b!] : b === userId ? [a!] : [];
    });
  }

  /** Connects the two at once, closing any request between them. */
  connect(a: string, b: string): void {
    for (const request of this.requests.values()) {
      if ((request.fromId === a && request.toId === b) || (request.fromId === b && request.toId === a)) this.requests.delete(request.id);
    }
    this.connections.add(pairKey(a, b));
  }

  accept(request: ContactRequest): void {
    this.requests.delete(request.id);
    this.connections.add(pairKey(request.fromId, request.toId));
    this.declined.delete(`${request.toId}/${request.fromId}`);
  }

  decline(request: ContactRequest): void {
    this.requests.delete(request.id);
    this.declined.add(`${request.toId}/${request.fromId}`);
  }

  /** Ends the user's connections and the requests to and from the user. */
  forget(userId: string): void {
    for (const pair of this.connections) if (pair.split("/").includes(userId)) this.connections.delete(pair);
    for (const pair of this.declined) if (pair.split("/").includes(userId)) this.declined.delete(pair);
    for (const [id, request] of this.requests) if (request.fromId === userId || request.toId === userId) this.requests.delete(id);
  }

  /** Ends the connection of the two; false when they were not connected. */
  disconnect(a: string, b: string): boolean {
    return this.connections.delete(pairKey(a, b));
  }

  hasDeclined(userId: string, senderId: string): boolean {
    return this.declined.has(`${userId}/${senderId}`);
  }
}
