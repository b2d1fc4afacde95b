// "/v1/profiles/...": sealed profile segments and photos. The service holds only what the owner
// sealed; who may open a part is decided by the keys the owner hands out.
import { authenticate, type Caller } from "../auth.ts";
import { bytesField } from "../body-fields.ts";
import { acting, notFound } from "../chat-access.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Request, type Router } from "../http.ts";
import { MAX_PHOTO_BYTES, MAX_SEGMENT_BYTES, PROFILE_SEGMENTS, type ProfileSegment } from "../profile-store.ts";
import { requireConfirmed } from "../session-access.ts";
import type { Store } from "../store.ts";
import { blockedByUser } from "../user-summaries.ts";

/** Version byte, 16 salt bytes, 12 IV bytes and the 16-byte tag. */
const MIN_SEALED_BYTES = 45;

const personaRefused = () => new ServiceError(403, "persona_has_no_profile", "An anonymous profile has no profile to change.");
const tooManyPhotos = () => new ServiceError(409, "too_many_photos", "A profile holds at most 20 photos.");

/** The caller's own account, from a confirmed session; a persona's requests may not change it. */
function owner(request: Request, store: Store): Caller["account"] {
  const caller = authenticate(request, store);
  if (caller.persona) throw personaRefused();
  requireConfirmed(caller);
  return caller.account;
}

function sealedBlob(request: Request, maxBytes: number): Buffer {
  const blob = bytesField(objectBody(request).blob, "blob", maxBytes);
  if (blob.length < MIN_SEALED_BYTES) throw badRequest("blob is not a sealed profile part.");
  return blob;
}

function segmentOf(request: Request): ProfileSegment {
  const segment = request.params.segment;
  if (!PROFILE_SEGMENTS.includes(segment as ProfileSegment)) throw notFound();
  return segment as ProfileSegment;
}

export function addProfileRoutes(router: Router, store: Store): void {
  const accountOf = (request: Request) => {
    const { identity } = acting(request, store);
    const userId = request.params.userId ?? "";
    if (!store.accounts.has(userId)) throw notFound();
    if (store.blocks.isBlocked(userId, identity)) throw blockedByUser();
    return userId;
  };

  router.add("GET", "/v1/profiles/{userId}", (request) => ok(store.profiles.view(accountOf(request))));

  router.add("GET", "/v1/profiles/{userId}/photos/{photoId}", (request) => {
    const blob = store.profiles.photo(accountOf(request), request.params.photoId ?? "");
    if (!blob) throw notFound();
    return ok({ blob: blob.toString("base64url") });
  });

  router.add("PUT", "/v1/profiles/me/segments/{segment}", (request) => {
    const account = owner(request, store);
    store.profiles.putSegment(account.id, segmentOf(request), sealedBlob(request, MAX_SEGMENT_BYTES));
    return noContent();
  });

  router.add("DELETE", "/v1/profiles/me/segments/{segment}", (request) => {
    const account = owner(request, store);
    if (!store.profiles.deleteSegment(account.id, segmentOf(request))) throw notFound();
    return noContent();
  });

  router.add("POST", "/v1/profiles/me/photos", (request) => {
    const account = owner(request, store);
    const id = store.profiles.addPhoto(account.id, sealedBlob(request, MAX_PHOTO_BYTES));
    if (!id) throw tooManyPhotos();
    return ok({ id });
  });

  router.add("PUT", "/v1/profiles/me/photos/{photoId}/current", (request) => {
    const account = owner(request, store);
    if (!store.profiles.setCurrent(account.id, request.params.photoId ?? "")) throw notFound();
    return noContent();
  });

  router.add("DELETE", "/v1/profiles/me/photos/{photoId}", (request) => {
    const account = owner(request, store);
    if (!store.profiles.deletePhoto(account.id, request.params.photoId ?? "")) throw notFound();
    return noContent();
  });
}
