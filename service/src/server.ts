// The local service: the API under "/v1/", the test controls when asked for, and the built pages.
import { createServer as createHttpServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import type { AddressInfo } from "node:net";
import { Clock } from "./clock.ts";
import { errorReply, readBody, readBytes, send, ServiceError, Router, type Reply, type Request } from "./http.ts";
import type { EmojiImages } from "./emoji-images.ts";
import type { Pages } from "./pages.ts";
import { addAccountRoutes } from "./resources/accounts.ts";
import { addApprovalRoutes } from "./resources/approvals.ts";
import { addReauthRoutes } from "./resources/reauth.ts";
import { addPasswordChangeRoutes } from "./resources/password-change.ts";
import { addEmailChangeRoutes } from "./resources/email-change.ts";
import { addTotpRoutes } from "./resources/totp.ts";
import { addAccountDeletionRoutes } from "./resources/account-deletion.ts";
import { addBlockRoutes } from "./resources/blocks.ts";
import { addReportRoutes } from "./resources/reports.ts";
import { addTrustControls } from "./testing/trust-controls.ts";
import { addAccountControls } from "./testing/account-controls.ts";
import { addAuthRoutes } from "./resources/auth.ts";
import { addDeviceRoutes } from "./resources/devices.ts";
import { addEmailSignInRoutes } from "./resources/email-sign-in.ts";
import { addKeyHandoffRoutes } from "./resources/key-handoff.ts";
import { addLoginRoutes } from "./resources/login.ts";
import { addPasswordUnlockRoutes } from "./resources/password-unlock.ts";
import { addPremiumRoutes } from "./resources/premium.ts";
import { addEmojiRoutes } from "./resources/emoji.ts";
import { loadStatusCatalogue } from "./status-catalogue.ts";
import { addEmojiControls } from "./testing/emoji-controls.ts";
import { addPrivacyRoutes } from "./resources/privacy.ts";
import { addProofOfWorkRoutes } from "./resources/proof-of-work.ts";
import { addQrLoginRoutes } from "./resources/qr-login.ts";
import { addRecoveryKeyRoutes } from "./resources/recovery-key.ts";
import { addSessionRoutes } from "./resources/sessions.ts";
import { addSignUpRoutes } from "./resources/sign-up.ts";
import { addPersonaRoutes } from "./resources/personas.ts";
import { addUserRoutes } from "./resources/users.ts";
import { addContactRoutes } from "./resources/contacts.ts";
import { addOfficialRoutes } from "./resources/official.ts";
import { addProfileRoutes } from "./resources/profiles.ts";
import { addPresenceRoutes } from "./resources/presence.ts";
import { addChatRoutes } from "./resources/chats.ts";
import { addMembershipRoutes } from "./resources/membership.ts";
import { addInboxRoutes } from "./resources/inbox.ts";
import { addMessageRoutes } from "./resources/messages.ts";
import { addArchiveRoutes } from "./resources/archive.ts";
import { addFileRoutes } from "./resources/files.ts";
import { addGifRoutes } from "./resources/gifs.ts";
import { addFileControls } from "./testing/file-controls.ts";
import { addBusinessControls, addBusinessRoutes } from "./resources/business.ts";
import { addUpdateControls, addUpdateRoutes, UpdateReleases } from "./resources/updates.ts";
import { RealtimeHub } from "./realtime-hub.ts";
import { addMessagingControls } from "./testing/messaging-controls.ts";
import { addPeopleControls } from "./testing/people-controls.ts";
import { Store } from "./store.ts";
import { addTestControls } from "./testing/controls.ts";
import { addSignInTestControls } from "./testing/sign-in-controls.ts";
import { Faults } from "./testing/faults.ts";
import { RequestLog } from "./testing/request-log.ts";

export interface ServiceOptions {
  host: string;
  port: number;
  /** PEM certificate chain and key; without them the service speaks plain HTTP (unit tests only). */
  tls?: { cert: string; key: string };
  /** Enables "/test/..." (reset, time travel, fault injection, ...). */
  testControls: boolean;
  pages?: Pages;
  /** The web host's emoji images of development and test builds. */
  emojiImages?: EmojiImages;
  /** A directory whose release the update routes offer (docs/updates.md). */
  updatesDir?: string;
}

export interface RunningService {
  url: string;
  close(): Promise<void>;
}

const notFound = () => new ServiceError(404, "not_found", "Not found.");
const notAllowed = () => new ServiceError(405, "method_not_allowed", "Method not allowed.");

export async function startService(options: ServiceOptions): Promise<RunningService> {
  const clock = new Clock();
  const store = new Store(clock);
  const faults = new Faults();
  const log = new RequestLog();
  const api = new Router();
  addAuthRoutes(api, store);
  addAccountRoutes(api, store);
  addPrivacyRoutes(api, store);
  addPremiumRoutes(api, store, await loadStatusCatalogue());
  addEmojiRoutes(api, store);
  addDeviceRoutes(api, store);
  addProofOfWorkRoutes(api, store);
  addEmailSignInRoutes(api, store);
  addSignUpRoutes(api, store);
  addLoginRoutes(api, store);
  addQrLoginRoutes(api, store);
  addApprovalRoutes(api, store);
  addSessionRoutes(api, store);
  addKeyHandoffRoutes(api, store);
  addRecoveryKeyRoutes(api, store);
  addPasswordUnlockRoutes(api, store);
  addReauthRoutes(api, store);
  addPasswordChangeRoutes(api, store);
  addEmailChangeRoutes(api, store);
  addTotpRoutes(api, store);
  addAccountDeletionRoutes(api, store);
  addPersonaRoutes(api, store);
  addUserRoutes(api, store);
  addContactRoutes(api, store);
  addBlockRoutes(api, store);
  addReportRoutes(api, store);
  addOfficialRoutes(api, store);
  addProfileRoutes(api, store);
  addPresenceRoutes(api, store, clock);
  addChatRoutes(api, store, clock);
  addMembershipRoutes(api, store);
  addInboxRoutes(api, store);
  addMessageRoutes(api, store, clock);
  addArchiveRoutes(api, store, clock);
  addBusinessRoutes(api, store);
  addFileRoutes(api, store, clock);
  addGifRoutes(api, store);
  const releases = new UpdateReleases(options.updatesDir);
  addUpdateRoutes(api, releases, options.tls ? "https" : "http");
  const realtime = new RealtimeHub(store, clock);
  const controls = new Router();
  if (options.testControls) addTestControls(controls, { store, clock, faults, log, realtime });
  if (options.testControls) addSignInTestControls(controls, store);
  if (options.testControls) addAccountControls(controls, store);
  if (options.testControls) addMessagingControls(controls, { store, realtime });
  if (options.testControls) addPeopleControls(controls, { store, realtime });
  if (options.testControls) addUpdateControls(controls, releases);
  if (options.testControls) addBusinessControls(controls, store);
  if (options.testControls) addFileControls(controls, store);
  if (options.testControls) addTrustControls(controls, store);
  if (options.testControls) addEmojiControls(controls, store);

  async function route(incoming: IncomingMessage, response: ServerResponse): Promise<Reply | undefined> {
    const url = new URL(incoming.url ?? "/", "http://service.invalid");
    const method = incoming.method ?? "GET";
    const path = url.pathname;
    const isApi = path.startsWith("/v1/");
    if (isApi) {
      log.add({
        method,
        path,
        authorized: incoming.headers.authorization !== undefined,
        persona: (incoming.headers["x-persona"] as string | undefined) ?? null,
      });
      const fault = faults.take(method, path);
      if (fault?.delayMs) await new Promise((resolve) => setTimeout(resolve, fault.delayMs));
      if (fault?.drop) {
        response.destroy();
        return undefined;
      }
      if (fault?.reply) return fault.reply;
    }
    const router = isApi ? api : path.startsWith("/test/") ? controls : undefined;
    if (router) {
      const match = router.find(method, path);
      if (!match) throw router.hasPath(path) ? notAllowed() : notFound();
      const request: Request = {
        method,
        path,
        headers: incoming.headers,
        body: match.rawBodyBytes === undefined ? await readBody(incoming) : undefined,
        ...(match.rawBodyBytes === undefined ? {} : { bytes: await readBytes(incoming, match.rawBodyBytes) }),
        params: match.params,
        query: url.searchParams,
      };
      return match.handler(request);
    }
    const image = method === "GET" || method === "HEAD" ? options.emojiImages?.serve(path) : undefined;
    if (image) return image;
    if (options.pages && (method === "GET" || method === "HEAD")) return options.pages.serve(path);
    throw notFound();
  }

  const handle = (incoming: IncomingMessage, response: ServerResponse) => {
    route(incoming, response).then(
      (reply) => reply && send(response, reply),
      (error: unknown) => {
        if (error instanceof ServiceError) return send(response, errorReply(error));
        console.error("local service: request failed:", error);
        send(response, errorReply(new ServiceError(500, "internal", "Something went wrong. Please try again.")));
      },
    );
  };

  const server: Server = options.tls ? createHttpsServer(options.tls, handle) : createHttpServer(handle);
  // Idle connections stay open longer than clients keep theirs (undici: 4 s, browsers: longer), so that a client never
  // sends on a connection the service is closing at that moment.
  server.keepAliveTimeout = 65_000;
  realtime.attach(server);
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, options.host, () => resolve());
  });
  const address = server.address() as AddressInfo;
  const host = address.family === "IPv6" ? `[${address.address}]` : address.address;
  return {
    url: `${options.tls ? "https" : "http"}://${host}:${address.port}`,
    close: () =>
      new Promise<void>((resolve, reject) => {
        realtime.terminate();
        server.closeAllConnections();
        server.close((error) => (error ? reject(error) : resolve()));
      }),
  };
}
