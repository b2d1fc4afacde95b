import { useEffect, useRef, useState } from "react";
import { ApiError } from "../api/api-error";
import { translate } from "../i18n";
import { Button, Icon } from "../kit";
import type { QrCodeValue } from "../signin/qr-link";
import { approveQrLogin, peekQrLogin, type WaitingDevice } from "./approvals";
import "./account-security.css";

export interface QrApproveCardProps {
  code: QrCodeValue;
  userId: string;
  onDone: (approved: boolean, errorText?: string) => void;
}

const apiMessageOr = (error: unknown, fallback: string) => (error instanceof ApiError ? error.message : fallback);

/** Asks whether to let the device that shows a QR code log in; a yes hands it the history key. */
export function QrApproveCard({ code, userId, onDone }: QrApproveCardProps) {
  const [device, setDevice] = useState<WaitingDevice | null>(null);
  const [busy, setBusy] = useState(false);
  const doneRef = useRef(onDone);
  doneRef.current = onDone;

  useEffect(() => {
    let live = true;
    setDevice(null);
    peekQrLogin(code.token).then(
      (peeked) => live && setDevice(peeked),
      (error: unknown) => live && doneRef.current(false, apiMessageOr(error, translate("Something went wrong."))),
    );
    return () => {
      live = false;
    };
  }, [code.token]);

  const approve = async () => {
    setBusy(true);
    try {
      await approveQrLogin(code, userId);
      onDone(true);
    } catch (error) {
      onDone(false, apiMessageOr(error, translate("Could not approve. Try again.")));
    }
  };

  if (!device) return <span className="tw-spinner" aria-hidden="true" />;
  return (
    <section className="tw-qr-approve" role="group" aria-label={translate("Approve a login")}>
      <span className="tw-qr-approve-badge">
        <Icon name="devices" size={32} strokeWidth={1.6} />
      </span>
      <h2 className="tw-card-title">{translate("Log in on {device}?", { device: device.deviceName || translate("a new device") })}</h2>
      {device.platform && <p className="tw-qr-approve-platform">{device.platform}</p>}
      <p className="tw-qr-approve-note">{translate("Only if it’s your device, in front of you. It will see all your chats.")}</p>
      <div className="tw-qr-approve-actions">
        <Button variant="primary" size="lg" block disabled={busy} onClick={approve}>
          {translate("Yes, log in")}
        </Button>
        <Button size="lg" block disabled={busy} onClick={() => onDone(false)}>
          {translate("No")}
        </Button>
      </div>
    </section>
  );
}
