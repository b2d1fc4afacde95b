// "/v1/gifs": GIF search in pages and the GIFs' images, or the error code "gifs_off" while switched off.
import { authenticate } from "../auth.ts";
import { integerQuery } from "../body-fields.ts";
import { notFound } from "../chat-access.ts";
import { ok, ServiceError, type Request, type Router } from "../http.ts";
import type { Store } from "../store.ts";

export const GIF_PAGE = 4;
const MAX_QUERY_CHARS = 100;

const gifsOff = () => new ServiceError(503, "gifs_off", "GIF search is switched off.");

export function addGifRoutes(router: Router, store: Store): void {
  function available(request: Request): void {
    authenticate(request, store);
    if (!store.gifs.enabled) throw gifsOff();
  }

  router.add("GET", "/v1/gifs/search", (request) => {
    available(request);
    const query = (request.query.get("q") ?? "").slice(0, MAX_QUERY_CHARS);
    const offset = integerQuery(request.query, "offset", 0, 0, Number.MAX_SAFE_INTEGER);
    const found = store.gifs.search(query);
    const page = found.slice(offset, offset + GIF_PAGE);
    return ok({
      gifs: page.map(({ id, width, height }) => ({ id, width, height })),
      next: offset + GIF_PAGE < found.length ? offset + GIF_PAGE : null,
    });
  });

  router.add("GET", "/v1/gifs/media/{id}/{size}", (request) => {
    available(request);
    const gif = store.gifs.get(request.params.id ?? "");
    const size = request.params.size;
    if (!gif || (size !== "preview" && size !== "full")) throw notFound();
    return { status: 200, body: size === "full" ? gif.full : gif.preview, headers: { "Content-Type": "image/webp" } };
  });
}
