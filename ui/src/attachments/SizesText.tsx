// A translated text with byte sizes in it: each size ("977 KB") keeps its left-to-right order inside
// right-to-left text.
import { formatBytes } from "../files/format-bytes";
import { fillPlaceholders, type PlaceholderValues } from "../i18n";

export interface SizesTextProps {
  /** The translated text, its placeholders still in it. */
  text: string;
  values?: PlaceholderValues;
  /** Placeholders filled with a size in bytes. */
  sizes: Record<string, number>;
}

export function SizesText({ text, values, sizes }: SizesTextProps) {
  const parts = fillPlaceholders(text, values).split(/\{(\w+)\}/);
  return (
    <>
      {parts.map((part, index) => {
        if (index % 2 === 0) return part;
        const bytes = sizes[part];
        return bytes === undefined ? `{${part}}` : (
          <bdi key={index} dir="ltr">
            {formatBytes(bytes)}
          </bdi>
        );
      })}
    </>
  );
}
