import { translate } from "../i18n";
import { Button, cx, Icon } from "../kit";

export interface FileCardProps {
  direction: "in" | "out";
  name: string;
  /** The size as shown, such as "1.2 MB". */
  size: string;
  type: string;
  onDownload: () => void;
}

/** A file in a message: its type, name and size, and its download button. */
export function FileCard({ direction, name, size, type, onDownload }: FileCardProps) {
  return (
    <div className={cx("tw-file-card", `tw-file-card-${direction}`)}>
      <span className="tw-file-card-icon" aria-hidden="true">
        <Icon name="file" size={20} />
      </span>
      <span className="tw-file-card-text">
        <span className="tw-file-card-type">{type.toUpperCase()}</span>
        <bdi className="tw-file-card-name">{name}</bdi>
        <span className="tw-file-card-size">{translate("{size} · encrypted", { size })}</span>
      </span>
      <Button variant="ghost" size="sm" icon="download" label={translate("Download {name}", { name })} onClick={onDownload} />
    </div>
  );
}
