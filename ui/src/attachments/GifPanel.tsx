// The GIF tab: a search field, two columns of previews that page in near the end, and the credit line.
import { useEffect, useRef, useState } from "react";
import { translate } from "../i18n";
import { SearchField } from "../kit";
import { gifPreview } from "./gif-previews";
import { gifColumns, searchGifs, type Gif } from "./gif-search";

export const GIF_QUERY_WAIT_MS = 300;
const NEAR_END_PX = 200;

export function GifTile({ gif, onPick }: { gif: Gif; onPick: (id: string) => void }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    gifPreview(gif.id).then((made) => live && setUrl(made), () => undefined);
    return () => {
      live = false;
    };
  }, [gif.id]);
  return (
    <button type="button" className="tw-gif-tile" style={{ aspectRatio: `${gif.width} / ${gif.height}` }} aria-label={translate("Send GIF")} onClick={() => onPick(gif.id)}>
      {url && <img src={url} alt="" draggable={false} />}
    </button>
  );
}

type Listing = { kind: "loading" } | { kind: "failed" } | { kind: "shown"; gifs: Gif[]; next: number | null };

export function GifPanel({ onPick }: { onPick: (id: string) => void }) {
  const [text, setText] = useState("");
  const [listing, setListing] = useState<Listing>({ kind: "loading" });
  const current = useRef("");
  const loadingMore = useRef(false);
  const query = text.trim();

  useEffect(() => {
    current.current = query;
    const run = () =>
      searchGifs(query, 0).then(
        (page) => current.current === query && setListing({ kind: "shown", gifs: page?.gifs ?? [], next: page?.next ?? null }),
        () => current.current === query && setListing({ kind: "failed" }),
      );
    if (query === "") {
      void run();
      return;
    }
    const timer = setTimeout(run, GIF_QUERY_WAIT_MS);
    return () => clearTimeout(timer);
  }, [query]);

  const scroller = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  // The field takes the focus without scrolling the page under the popover.
  useEffect(() => panel.current?.querySelector("input")?.focus({ preventScroll: true }), []);
  const loadMoreNearEnd = () => {
    const box = scroller.current;
    if (!box || listing.kind !== "shown" || listing.next === null || loadingMore.current) return;
    if (box.scrollHeight - box.scrollTop - box.clientHeight > NEAR_END_PX) return;
    loadingMore.current = true;
    const asked = query;
    searchGifs(asked, listing.next)
      .then((page) => {
        if (current.current !== asked || !page) return;
        setListing((shown) => {
          if (shown.kind !== "shown") return shown;
          const known = new Set(shown.gifs.map((gif) => gif.id));
          return { kind: "shown", gifs: [...shown.gifs, ...page.gifs.filter((gif) => !known.has(gif.id))], next: page.next };
        });
      }, () => undefined)
      .finally(() => {
        loadingMore.current = false;
      });
  };

  // A page that does not fill the panel is already near its end.
  useEffect(loadMoreNearEnd, [listing]); // eslint-disable-line react-hooks/exhaustive-deps

  return (
    <div className="tw-gif-panel" ref={panel}>
      <SearchField label={translate("Search GIFs")} placeholder={translate("Search GIFs")} value={text} onChange={(event) => setText(event.target.value)} />
      <div className="tw-gif-scroll" ref={scroller} onScroll={loadMoreNearEnd}>
        {listing.kind === "failed" && <p className="tw-gif-note">{translate("GIFs aren’t available right now. Try again.")}</p>}
        {listing.kind === "shown" && listing.gifs.length === 0 && <p className="tw-gif-note">{translate("No GIFs found.")}</p>}
        {listing.kind === "shown" && listing.gifs.length > 0 && (
          <div className="tw-gif-columns">
            {gifColumns(listing.gifs).map((column, index) => (
              <div key={index} className="tw-gif-column">
                {column.map((gif) => (
                  <GifTile key={gif.id} gif={gif} onPick={onPick} />
                ))}
              </div>
            ))}
          </div>
        )}
        <p className="tw-gif-credit">Powered by GIPHY</p>
      </div>
    </div>
  );
}
