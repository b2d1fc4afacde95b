// The status rule bound to the page's emoji data: what `BadgeRow` and the status views may draw.
import { animatedEmojiCodes, EmojiDataset } from "virtual:velmor-emoji-data";
import { statusAccepted, type StatusCatalogue } from "./status-rule";
import { PALETTE_BY_COLOUR, SHAPE_BY_NAME } from "./symbols";

let catalogue: StatusCatalogue | undefined;

export function pageStatusCatalogue(): StatusCatalogue {
  return (catalogue ??= {
    animatedCodes: animatedEmojiCodes,
    threeDCodes: new Set(EmojiDataset.map((record) => record.c)),
    symbolShapes: new Set(SHAPE_BY_NAME.keys()),
    symbolColours: new Set(PALETTE_BY_COLOUR.keys()),
  });
}

/** Whether an emoji status value may be drawn anywhere. */
export function isShownStatus(value: string | undefined): value is string {
  return value !== undefined && statusAccepted(value, pageStatusCatalogue());
}
