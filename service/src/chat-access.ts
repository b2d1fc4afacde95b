// What a request may see of chats: the caller's identity and device, its chats, and the devices listed in them.
import { authenticate, identityOf, type Caller } from "./auth.ts";
import { isUuid } from "./body-fields.ts";
import type { Chat } from "./chat-registry.ts";
import type { Device } from "./device-registry.ts";
import { badRequest, ServiceError, type Request } from "./http.ts";
import type { NewItem } from "./inbox-queues.ts";
import type { Store } from "./store.ts";

export interface Acting {
  caller: Caller;
  /** The user id, or the persona id with "X-Persona". */
  identity: string;
  /** The session's registered device of that identity. */
  device?: Device;
}

export const notFound = () => new ServiceError(404, "not_found", "Not found.");
export const notInChat = () => new ServiceError(403, "not_in_chat", "This device is not in this chat.");
export const epochConflict = () =>
  new ServiceError(409, "epoch_conflict", "The chat has moved on to another epoch. Catch up and try again.");
export const badPayload = (what: string) => new ServiceError(400, "bad_payload", `payload is not ${what} of this chat.`);
const notRegistered = () => new ServiceError(404, "device_not_registered", "This device is not registered.");

export function acting(request: Request, store: Store): Acting {
  const caller = authenticate(request, store);
  const identity = identityOf(caller);
  const device = store.devices.deviceOf(caller.session.id, identity);
  return device ? { caller, identity, device } : { caller, identity };
}

/** The caller's device, or 404 "device_not_registered". */
export function ownDevice(acting: Acting): Device {
  if (!acting.device) throw notRegistered();
  return acting.device;
}

/** The identity's chat; 400 for a malformed id, 404 for an unknown or foreign one alike. */
export function chatOf(store: Store, chatId: unknown, identity: string, field = "chatId"): Chat {
  if (!isUuid(chatId)) throw badRequest(`${field} must be a lower-case UUID.`);
  const chat = store.chats.get(chatId);
  if (!chat || !chat.members.includes(identity)) throw notFound();
  return chat;
}

/** The chat's devices that are still registered; the ones that are gone leave the chat. */
export function listedDevices(store: Store, chat: Chat): Device[] {
  const live = chat.devices.flatMap((deviceId) => store.devices.device(deviceId) ?? []);
  chat.devices = live.map((device) => device.id);
  return live;
}

/** The caller's device when the chat lists it, else 403 "not_in_chat". */
export function listedDevice(store: Store, chat: Chat, acting: Acting): Device {
  const device = acting.device;
  if (!device || !listedDevices(store, chat).some((listed) => listed.id === device.id)) throw notInChat();
  return device;
}

/** Queues the item for every listed device of the chat but the sender's (and, when given, only the chosen ones). */
export function deliver(
  store: Store,
  chat: Chat,
  senderDeviceId: string | undefined,
  item: NewItem,
  chosen: (device: Device) => boolean = () => true,
): void {
  const targets = listedDevices(store, chat).filter((device) => device.id !== senderDeviceId && chosen(device));
  store.inbox.append(targets.map((device) => ({ deviceId: device.id, item })));
}
