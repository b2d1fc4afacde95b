// Each device's inbox: the items meant for it, numbered by a sequence that rises per device, kept until the
// device acknowledges them.

export type InboxKind = "welcome" | "commit" | "app" | "revoke" | "clear";

export interface InboxItem {
  seq: number;
  kind: InboxKind;
  chatId: string;
  messageId?: string;
  payload?: Buffer;
}

export type NewItem = Omit<InboxItem, "seq">;

/** How the next page of a device is to be disturbed (test controls). */
export interface PageDisturbance {
  shuffle: boolean;
  repeat: boolean;
  /** The page's welcome items name this chat instead of their own. */
  welcomeChatId?: string;
}

interface Queue {
  lastSeq: number;
  items: InboxItem[];
}

export class InboxQueues {
  private readonly queues = new Map<string, Queue>();
  private readonly disturbances = new Map<string, PageDisturbance>();
  private readonly listeners = new Set<(deviceId: string) => void>();

  clear(): void {
    this.queues.clear();
    this.disturbances.clear();
  }

  /** Calls the listener with the device id after every append. */
  onAppend(listener: (deviceId: string) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Appends to each device's inbox; the listeners hear of it once every item is in. */
  append(entries: Array<{ deviceId: string; item: NewItem }>): void {
    for (const { deviceId, item } of entries) {
      const queue = this.queueOf(deviceId);
      queue.lastSeq += 1;
      queue.items.push({ ...item, seq: queue.lastSeq });
    }
    for (const deviceId of new Set(entries.map((entry) => entry.deviceId))) {
      for (const listener of this.listeners) listener(deviceId);
    }
  }

  /** Up to `limit` items after `after`, in order, unless a disturbance was asked for. */
  page(deviceId: string, after: number, limit: number): InboxItem[] {
    const items = (this.queues.get(deviceId)?.items ?? []).filter((item) => item.seq > after).slice(0, limit);
    const disturbance = this.disturbances.get(deviceId);
    if (!disturbance || items.length === 0) return items;
    this.disturbances.delete(deviceId);
    const { welcomeChatId } = disturbance;
    const relabelled = welcomeChatId === undefined ? items : items.map((item) => (item.kind === "welcome" ? { ...item, chatId: welcomeChatId } : item));
    const disturbed = disturbance.repeat ? [...relabelled, ...relabelled] : relabelled;
    return disturbance.shuffle ? shuffled(disturbed) : disturbed;
  }

  /** Forgets the device's items up to and including `upTo`. */
  acknowledge(deviceId: string, upTo: number): void {
    const queue = this.queues.get(deviceId);
    if (queue) queue.items = queue.items.filter((item) => item.seq > upTo);
  }

  /** Whether the device still holds an application message of the chat. */
  holdsMessageOf(deviceId: string, chatId: string): boolean {
    return (this.queues.get(deviceId)?.items ?? []).some((item) => item.kind === "app" && item.chatId === chatId);
  }

  /** Removes the undelivered copies of a message from every inbox. */
  dropMessage(chatId: string, messageId: string): void {
    for (const queue of this.queues.values()) {
      queue.items = queue.items.filter(
        (item) => !(item.kind === "app" && item.chatId === chatId && item.messageId === messageId),
      );
    }
  }

  disturbNextPage(deviceId: string, disturbance: PageDisturbance): void {
    this.disturbances.set(deviceId, disturbance);
  }

  forgetDevice(deviceId: string): void {
    this.queues.delete(deviceId);
    this.disturbances.delete(deviceId);
  }

  private queueOf(deviceId: string): Queue {
    let queue = this.queues.get(deviceId);
    if (!queue) this.queues.set(deviceId, (queue = { lastSeq: 0, items: [] }));
    return queue;
  }
}

/** The items in a random order that is never their sorted one (when they have two distinct seqs). */
function shuffled(items: InboxItem[]): InboxItem[] {
  const copy = [...items];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = Math.floor(Math.random() * (i + 1));
    [copy[i], copy[j]] = [copy[j]!, copy[i]!];
  }
  const sorted = copy.every((item, i) => i === 0 || copy[i - 1]!.seq <= item.seq);
  return sorted ? copy.reverse() : copy;
}
