import { useState } from "react";
import { brand } from "../api/origins";
import { translate } from "../i18n";
import { Button, Notice } from "../kit";
import { saveTextFile } from "./save-text-file";

export interface RecoveryKeyViewProps {
  value: string;
  action: string;
  busy?: string | null;
  onDone: () => void;
}

/** A new recovery key, with copying, saving as a file and the step's one action. */
export function RecoveryKeyView({ value, action, busy, onDone }: RecoveryKeyViewProps) {
  const [copied, setCopied] = useState(false);
  const groups = value.split("-");
  const save = () =>
    saveTextFile(`${brand.name}-recovery-key.txt`, `${brand.name} ${translate("recovery key")}\n\n${value}\n`);
  return (
    <div className="tw-recovery">
      <p className="tw-recovery-key" aria-label={translate("Recovery key")}>
        <span>{groups.slice(0, 4).join("-")}-</span>
        <wbr />
        <span>{groups.slice(4).join("-")}</span>
      </p>
      <div className="tw-recovery-actions">
        <Button
          icon="copy"
          onClick={() => {
            navigator.clipboard.writeText(value).then(
              () => setCopied(true),
              () => undefined,
            );
          }}
        >
          {copied ? translate("Copied") : translate("Copy")}
        </Button>
        <Button icon="download" onClick={save}>
          {translate("Save as file")}
        </Button>
      </div>
      <Notice tone="warning">
        <strong>{translate("Keep it somewhere safe")}</strong>{" "}
        {translate("It opens your messages on a new device when no other device is at hand. We can’t show it again.")}
      </Notice>
      <Button variant="primary" size="lg" block disabled={Boolean(busy)} onClick={onDone}>
        {busy || action}
      </Button>
    </div>
  );
}
