// "/v1/messages/commit", "/v1/messages/join", "/v1/messages/group-info": changes of a chat's MLS group and
// the group info from which a device joins it.
import { bytesField, integerField, listField, objectField } from "../body-fields.ts";
import {
  acting,
  badPayload,
  chatOf,
  epochConflict,
  listedDevice,
  listedDevices,
  ownDevice,
} from "../chat-access.ts";
import type { Chat } from "../chat-registry.ts";
import type { Device } from "../device-registry.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Request, type Router } from "../http.ts";
import type { NewItem } from "../inbox-queues.ts";
import { groupIdOf, readMlsHeader, type MlsHeader } from "../mls-framing.ts";
import type { Store } from "../store.ts";

const noJoinInfo = () => new ServiceError(404, "no_join_info", "No one has published how to join this chat yet.");

/** The payload's clear header when it is a message of the chat's group, else 400 "bad_payload". */
function groupMessage(chat: Chat, payload: Buffer, what: string, fits: (header: MlsHeader) => boolean) {
  const header = readMlsHeader(payload);
  if (!header || !("groupId" in header) || !header.groupId.equals(groupIdOf(chat.id)) || !fits(header)) {
    throw badPayload(what);
  }
  return header;
}

const isCommit = (header: MlsHeader) =>
  (header.wireFormat === "private_message" || (header.wireFormat === "public_message" && header.sender === "member")) &&
  header.contentType === "commit";

const isExternalCommit = (header: MlsHeader) =>
  header.wireFormat === "public_message" && header.sender === "new_member_commit" && header.contentType === "commit";

function requireEpoch(chat: Chat, epoch: number, header: { epoch: number }): void {
  if (epoch !== chat.epoch || header.epoch !== chat.epoch) throw epochConflict();
}

/** The commit for each of the other devices. */
const commitFor = (devices: Device[], chat: Chat, payload: Buffer) =>
  devices.map((device) => ({ deviceId: device.id, item: { kind: "commit" as const, chatId: chat.id, payload } }));

interface Welcome {
  deviceId: string;
  payload: Buffer;
}

function welcomeOf(value: unknown): Welcome {
  const welcome = objectField(value, "welcomes[]");
  if (typeof welcome.deviceId !== "string") throw badRequest("welcomes[].deviceId must be a device id.");
  const payload = bytesField(welcome.payload, "welcomes[].payload");
  if (readMlsHeader(payload)?.wireFormat !== "welcome") {
    throw new ServiceError(400, "bad_payload", "welcomes[].payload is not an MLS welcome.");
  }
  return { deviceId: welcome.deviceId, payload };
}

const deviceIdOf = (value: unknown) => {
  if (typeof value !== "string" || value === "") throw badRequest("addDevices must list device ids.");
  return value;
};

export function addMembershipRoutes(router: Router, store: Store): void {
  /** What every group request carries: the caller, its chat, the epoch and the MLS bytes of `field`. */
  const groupRequest = (request: Request, field: "payload" | "groupInfo") => {
    const who = acting(request, store);
    const body = objectBody(request);
    const epoch = integerField(body.epoch, "epoch", 0);
    const bytes = bytesField(body[field], field);
    return { who, body, epoch, bytes, chat: chatOf(store, body.chatId, who.identity) };
  };

  /** Checks the devices a commit adds: registered devices of the chat's members, not yet listed, one welcome each. */
  const checkAdditions = (chat: Chat, addDevices: string[], welcomes: Welcome[]) => {
    const listed = new Set(chat.devices);
    if (new Set(addDevices).size !== addDevices.length) throw badRequest("addDevices names a device twice.");
    for (const deviceId of addDevices) {
      const device = store.devices.device(deviceId);
      if (!device || !chat.members.includes(device.identity) || listed.has(deviceId)) {
        throw badRequest(`addDevices: ${deviceId} is not a device of this chat's members that it lacks.`);
      }
    }
    const welcomed = welcomes.map((welcome) => welcome.deviceId);
    const matches = welcomed.length === addDevices.length && welcomed.every((id) => addDevices.includes(id));
    if (!matches || new Set(welcomed).size !== welcomed.length) {
      throw badRequest("welcomes must hold exactly one welcome for each device in addDevices.");
    }
  };

  /** Moves the chat to its next epoch; its published group info is of the past one now. */
  const advance = (chat: Chat, items: Array<{ deviceId: string; item: NewItem }>) => {
    chat.epoch += 1;
    delete chat.groupInfo;
    store.inbox.append(items);
    return ok({ epoch: chat.epoch });
  };

  router.add("POST", "/v1/messages/commit", (request) => {
    const { who, body, epoch, bytes: payload, chat } = groupRequest(request, "payload");
    const addDevices = body.addDevices === undefined ? [] : listField(body.addDevices, "addDevices", 1000, deviceIdOf);
    const welcomes = body.welcomes === undefined ? [] : listField(body.welcomes, "welcomes", 1000, welcomeOf);
    const device = listedDevice(store, chat, who);
    const header = groupMessage(chat, payload, "a commit", isCommit);
    requireEpoch(chat, epoch, header);
    if (store.inbox.holdsMessageOf(device.id, chat.id)) throw epochConflict();
    checkAdditions(chat, addDevices, welcomes);
    const others = listedDevices(store, chat).filter((listed) => listed.id !== device.id);
    chat.devices.push(...addDevices);
    return advance(chat, [
      ...commitFor(others, chat, payload),
      ...welcomes.map((welcome) => ({
        deviceId: welcome.deviceId,
        item: { kind: "welcome" as const, chatId: chat.id, payload: welcome.payload },
      })),
    ]);
  });

  router.add("POST", "/v1/messages/join", (request) => {
    const { who, epoch, bytes: payload, chat } = groupRequest(request, "payload");
    const device = ownDevice(who);
    const header = groupMessage(chat, payload, "an external commit", isExternalCommit);
    requireEpoch(chat, epoch, header);
    const others = listedDevices(store, chat).filter((listed) => listed.id !== device.id);
    if (!chat.devices.includes(device.id)) chat.devices.push(device.id);
    return advance(chat, commitFor(others, chat, payload));
  });

  router.add("POST", "/v1/messages/group-info", (request) => {
    const { who, epoch, bytes, chat } = groupRequest(request, "groupInfo");
    listedDevice(store, chat, who);
    const header = readMlsHeader(bytes);
    if (header?.wireFormat !== "group_info" || !header.groupId.equals(groupIdOf(chat.id))) {
      throw new ServiceError(400, "bad_payload", "groupInfo is not group info of this chat.");
    }
    requireEpoch(chat, epoch, header);
    chat.groupInfo = { epoch, bytes };
    return noContent();
  });

  router.add("GET", "/v1/messages/group-info", (request) => {
    const { identity } = acting(request, store);
    const chat = chatOf(store, request.query.get("chatId"), identity);
    const info = chat.groupInfo;
    if (!info || info.epoch !== chat.epoch) throw noJoinInfo();
    return ok({ groupInfo: info.bytes.toString("base64url"), epoch: info.epoch });
  });
}
