// One photo of a message: fetched by the automatic download rule or on a tap (never while held), through the
// page's download cache, shown from an object address of its own that is released with the component.
import { useCallback, useEffect, useRef, useState } from "react";
import { cachedDownload } from "../files/download-cache";
import { translate } from "../i18n";
import type { Attachment } from "../message";
import { fileFailureText } from "./failure-text";
import { loadsByItself } from "./media-layout";
import { useAutoPhotos } from "./useAutoPhotos";

export type PhotoState =
  | { kind: "held" }
  | { kind: "waiting" }
  | { kind: "loading" }
  | { kind: "ready"; url: string }
  | { kind: "failed"; text: string };

export function usePhoto(file: Attachment, held: boolean): { state: PhotoState; load: () => void } {
  const autoPhotos = useAutoPhotos();
  const [asked, setAsked] = useState(false);
  const [state, setState] = useState<PhotoState>({ kind: "waiting" });
  const wanted = !held && (asked || loadsByItself(file, autoPhotos));
  const record = useRef(file);
  record.current = file;

  useEffect(() => {
    if (!wanted) return;
    let live = true;
    let url: string | null = null;
    setState({ kind: "loading" });
    cachedDownload(record.current).then(
      (blob) => {
        if (!live) return;
        url = URL.createObjectURL(blob);
        setState({ kind: "ready", url });
      },
      (error: unknown) => live && setState({ kind: "failed", text: fileFailureText(error, translate("Could not load this photo.")) }),
    );
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [wanted, file.fileId]);

  const load = useCallback(() => setAsked(true), []);
  if (held) return { state: { kind: "held" }, load };
  return { state: wanted ? state : { kind: "waiting" }, load };
}
