// Opens the photo viewer of the open chat over the page.
import { createContext, useContext } from "react";

export interface ViewerRequest {
  /** Every photo's address in order; undefined for one not loaded. */
  photos: ReadonlyArray<string | undefined>;
  start: number;
  onClose?: () => void;
}

export const ViewerContext = createContext<(request: ViewerRequest) => void>(() => undefined);

export const useOpenViewer = (): ((request: ViewerRequest) => void) => useContext(ViewerContext);
