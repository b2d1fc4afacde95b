// "/test/...": controls of the messaging state: devices, chats, key packages, inboxes, presence, the realtime
// sockets and stored messages.
import { bytesField, integerField, optionalBoolean } from "../body-fields.ts";
import { notFound } from "../chat-access.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import { PRESENCE_STATUSES, type PresenceStatus } from "../presence-board.ts";
import type { Connection, RealtimeHub } from "../realtime-hub.ts";
import type { Store } from "../store.ts";

export interface MessagingTestState {
  store: Store;
  realtime: RealtimeHub;
}

const textOf = (value: unknown, name: string) => {
  if (typeof value !== "string" || value === "") throw badRequest(`${name} is required.`);
  return value;
};

export function addMessagingControls(router: Router, { store, realtime }: MessagingTestState): void {
  const deviceOf = (value: unknown) => store.devices.device(textOf(value, "deviceId")) ?? notFoundError();
  const notFoundError = (): never => {
    throw notFound();
  };

  router.add("POST", "/test/devices/deregister", (request) => {
    const device = deviceOf(objectBody(request).deviceId);
    store.devices.remove(device.id);
    store.inbox.forgetDevice(device.id);
    return noContent();
  });

  router.add("GET", "/test/chats/{chatId}", (request) => {
    const chat = store.chats.get(request.params.chatId ?? "") ?? notFoundError();
    return ok({
      id: chat.id,
      kind: chat.kind,
      members: chat.members,
      epoch: chat.epoch,
      devices: chat.devices.filter((deviceId) => store.devices.device(deviceId)),
      groupInfoEpoch: chat.groupInfo?.epoch ?? null,
      autoDeleteSeconds: chat.autoDeleteSeconds,
      prefs: Object.fromEntries(chat.prefs),
    });
  });

  router.add("POST", "/test/key-packages/take", (request) => {
    const userId = textOf(objectBody(request).userId, "userId");
    const device = store.devices.devicesOf(userId).find((candidate) => candidate.keyPackages.length > 0) ?? notFoundError();
    const keyPackage = device.keyPackages.shift()!;
    return ok({ deviceId: device.id, keyPackage: keyPackage.toString("base64url") });
  });

  router.add("POST", "/test/key-packages/next", (request) => {
    const body = objectBody(request);
    const device = deviceOf(body.deviceId);
    device.keyPackages.unshift(bytesField(body.keyPackage, "keyPackage"));
    return noContent();
  });

  router.add("POST", "/test/inbox/disturb", (request) => {
    const body = objectBody(request);
    const device = deviceOf(body.deviceId);
    store.inbox.disturbNextPage(device.id, {
      shuffle: optionalBoolean(body.shuffle, "shuffle") ?? false,
      repeat: optionalBoolean(body.repeat, "repeat") ?? false,
      ...(body.welcomeChatId === undefined ? {} : { welcomeChatId: textOf(body.welcomeChatId, "welcomeChatId") }),
    });
    return noContent();
  });

  router.add("POST", "/test/presence", (request) => {
    const body = objectBody(request);
    const status = body.status as PresenceStatus;
    if (!PRESENCE_STATUSES.includes(status)) throw badRequest(`status must be one of ${PRESENCE_STATUSES.join(", ")}.`);
    store.presence.override(textOf(body.userId, "userId"), status);
    return noContent();
  });

  router.add("GET", "/test/messages/{chatId}/{messageId}", (request) => {
    const message = store.messages.get(request.params.chatId ?? "", request.params.messageId ?? "") ?? notFoundError();
    const { payload, ...metadata } = message;
    return ok({ ...metadata, payload: payload?.toString("base64url") ?? null });
  });

  /** The connections of the session of `accessToken`, or of every session of `userId`. */
  const pickConnections = (body: Record<string, unknown>): ((connection: Connection) => boolean) => {
    if (body.accessToken !== undefined) {
      const session = store.sessionOfAccessToken(textOf(body.accessToken, "accessToken")) ?? notFoundError();
      return (connection) => connection.session.id === session.id;
    }
    if (body.userId !== undefined) {
      const userId = textOf(body.userId, "userId");
      return (connection) => connection.session.accountId === userId;
    }
    return () => true;
  };

  router.add("GET", "/test/realtime/connections", () =>
    ok(
      realtime.list().map((connection) => ({
        sessionId: connection.session.id,
        userId: connection.session.accountId,
        deviceIds: [...connection.deviceIds],
        sent: Object.fromEntries(connection.sent),
      })),
    ),
  );

  router.add("POST", "/test/realtime/official", (request) =>
    ok({ sent: realtime.broadcast({ type: "official" }, pickConnections(objectBody(request))) }),
  );

  router.add("POST", "/test/realtime/close", (request) => ok({ closed: realtime.close(pickConnections(objectBody(request))) }));

  router.add("POST", "/test/realtime/refuse", (request) => {
    realtime.refuseNext(integerField(objectBody(request).count, "count", 0, 1000));
    return noContent();
  });
}
