import { brand } from "../api/origins";
import { translate } from "../i18n";
import { cx, Icon, type IconName } from "../kit";
import { badgesOf, labelTone, type Badges } from "./badges";
import "./badges.css";

interface Note {
  tone: "official" | ReturnType<typeof labelTone>;
  icon: IconName;
  title: string;
  body?: string;
}

function noteOf(badges: Badges): Note | undefined {
  const app = brand.name;
  if (badges.staff && !badges.anonymous) {
    return {
      tone: "official",
      icon: "shieldCheck",
      title: translate("Official {app} account", { app }),
      body: translate("This is a member of the {app} team. We will never ask for your password, recovery key or login codes.", { app }),
    };
  }
  const label = badges.label;
  if (!label) return undefined;
  const tone = labelTone(label);
  const body =
    label.description ??
    (tone === "danger"
      ? translate("Be careful: don’t send money, codes or personal details.")
      : tone === "warning"
        ? translate("Take care with messages from this account.")
        : undefined);
  return {
    tone,
    icon: tone === "good" ? "check" : tone === "info" ? "info" : "warning",
    title: `${label.text} · ${translate("a label from the {app} team", { app })}`,
    ...(body ? { body } : {}),
  };
}

/** What the service team says about an account: its staff, or the label it gave. */
export function TrustNote({ badges, inline = false }: { badges: Badges | Record<string, unknown> | undefined; inline?: boolean }) {
  const note = noteOf(badgesOf(badges));
  if (!note) return null;
  return (
    <div className={cx("tw-trust", `tw-trust-${note.tone}`, inline && "tw-trust-inline")} role="note">
      <Icon name={note.icon} size={16} strokeWidth={2} />
      <div className="tw-trust-text">
        <strong className="tw-trust-title">{note.title}</strong>
        {note.body && <span className="tw-trust-body">{note.body}</span>}
      </div>
    </div>
  );
}
