// A page of every kit component, for the screenshot step only; it is not part of the program.
import "./gallery.css";
import { useState } from "react";
import { mountPage } from "../src/layout/mountPage";
import {
  Avatar,
  Button,
  Chip,
  CodeInput,
  ConfirmDialog,
  DateSeparator,
  Icon,
  ICONS,
  LogoMark,
  Notice,
  PasswordField,
  QrCode,
  SafetyNumberView,
  SearchField,
  SegmentedControl,
  SelectField,
  StatusPill,
  Switch,
  TextField,
  UnreadCounter,
  type IconName,
} from "../src/kit";
import { AccountShot } from "./account";
import { ShellShot } from "./app-shell";
import { BusinessShot } from "./business";
import { EmojiDemo, EmojiShot, EmojiStatusDemo } from "./emoji";
import { installEmojiViews } from "../src/emoji";
import { BadgesDemo, ChatRowsDemo, LinkDialogDemo, MenuDemo, MessagesDemo } from "./messages";
import { NotificationsDemo, UpdatesDemo } from "./notifications";
import { PasscodeLockDemo, PasscodeSettingsDemo } from "./passcode";

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="gallery-section">
      <h2>{title}</h2>
      {children}
    </section>
  );
}

function Gallery() {
  const [dialog, setDialog] = useState(new URLSearchParams(location.search).has("dialog"));
  return (
    <main className="gallery">
      <Section title="Logo">
        <div className="gallery-row">
          <LogoMark size={96} />
          <LogoMark />
          <LogoMark size={24} decorative />
        </div>
      </Section>
      <Section title="Buttons">
        <div className="gallery-row">
          <Button variant="primary">Primary</Button>
          <Button>Secondary</Button>
          <Button variant="ghost">Ghost</Button>
          <Button variant="danger">Danger</Button>
          <Button variant="primary" size="sm" icon="plus">
            Small
          </Button>
          <Button variant="primary" size="lg" icon="send">
            Large
          </Button>
          <Button icon="settings" label="Settings" />
          <Button icon="back" label="Back" size="sm" />
          <Button icon="close" label="Close" size="lg" variant="ghost" />
          <Button disabled>Disabled</Button>
        </div>
      </Section>
      <Section title="Avatars, chips, counters, pills">
        <div className="gallery-row">
          {[1, 2, 3, 4, 5, 6, 7, 8].map((index) => (
            <Avatar key={index} name={`Person ${index}`} colorIndex={index} />
          ))}
          <Avatar name="Maya Lind" size="sm" />
          <Avatar name="@sam" size="lg" />
          <Avatar name="Saved" colorIndex="saved" />
        </div>
        <div className="gallery-row">
          <Chip selected count={3}>
            All
          </Chip>
          <Chip count={0}>Unread</Chip>
          <Chip>Groups</Chip>
          <UnreadCounter value={7} />
          <UnreadCounter value={99} />
          <UnreadCounter value={250} />
          <UnreadCounter value={4} muted />
          <StatusPill icon="shieldCheck">Accent</StatusPill>
          <StatusPill tone="danger">Danger</StatusPill>
          <StatusPill tone="info" icon="info">
            Info
          </StatusPill>
          <StatusPill tone="neutral">Neutral</StatusPill>
          <StatusPill tone="warning" icon="warning">
            Warning
          </StatusPill>
        </div>
        <DateSeparator>Today</DateSeparator>
      </Section>
      <div className="gallery-columns">
        <Section title="Notices">
          <Notice>Messages are end-to-end encrypted.</Notice>
          <Notice tone="warning">This device is not confirmed yet.</Notice>
        </Section>
        <Section title="Controls">
          <SearchField />
          <SegmentedControl label="Theme" options={["Dark", "Light", "Auto"]} defaultValue="Dark" />
          <SelectField aria-label="Text size" defaultValue="default">
            <option value="small">Small</option>
            <option value="default">Default</option>
            <option value="large">Large</option>
          </SelectField>
          <div className="gallery-row">
            <Switch label="On" defaultChecked />
            <Switch label="Off" />
            <Switch label="Disabled" disabled />
          </div>
        </Section>
        <Section title="Safety number">
          <SafetyNumberView groups="37120 48215 90412 11873 56024 77310 25981 60437" verified />
          <SafetyNumberView groups={["11111", "22222", "33333", "44444"]} />
        </Section>
      </div>
      <div className="gallery-columns">
        <Section title="Text fields">
          <TextField label="Name" hint="Shown to the people you chat with" placeholder="Your name" />
          <TextField label="Username" prefix="@" error="That username is taken" defaultValue="maya" />
          <TextField label="Recovery key" mono multiline defaultValue="ABCD-EFGH-IJKL-MNOP" />
        </Section>
        <Section title="Password and code">
          <PasswordField label="Password" defaultValue="correct horse" />
          <CodeInput label="Code" />
          <CodeInput label="Wrong code" invalid />
        </Section>
        <Section title="QR code">
          <QrCode value="https://localhost:8443/qr/#t=gallery" label="Gallery QR code" size={160} />
          <Button onClick={() => setDialog(true)}>Open dialog</Button>
        </Section>
      </div>
      <Section title="Passcode lock">
        <PasscodeSettingsDemo />
      </Section>
      <div className="gallery-columns gallery-columns-2">
        <Section title="Notifications">
          <NotificationsDemo />
        </Section>
        <Section title="Updates">
          <UpdatesDemo />
        </Section>
      </div>
      <div className="gallery-columns">
        <Section title="Messages">
          <MessagesDemo />
        </Section>
        <Section title="Chat rows">
          <ChatRowsDemo />
        </Section>
        <Section title="Badges">
          <BadgesDemo />
        </Section>
      </div>
      <Section title="Emoji">
        <EmojiDemo />
      </Section>
      <Section title="Emoji status and badges">
        <EmojiStatusDemo />
      </Section>
      <Section title="Icons">
        <div className="gallery-icons">
          {(Object.keys(ICONS) as IconName[]).map((name) => (
            <div className="gallery-icon" key={name} data-icon={name}>
              <Icon name={name} size={22} />
              {name}
            </div>
          ))}
        </div>
      </Section>
      <ConfirmDialog
        open={dialog}
        title="Delete this chat?"
        target="Maya Lind"
        tone="danger"
        onConfirm={() => setDialog(false)}
        onCancel={() => setDialog(false)}
      >
        The chat is removed from this device.
      </ConfirmDialog>
    </main>
  );
}

const shown = new URLSearchParams(location.search);
// The status shot draws statuses as the chats page does; the rest of the gallery keeps emoji codes as text.
if (shown.has("emoji-status")) installEmojiViews();
mountPage(shown.has("account") ? <AccountShot /> : shown.has("shell") ? <ShellShot scene={shown.get("shell") ?? ""} /> : shown.has("business") ? <BusinessShot scene={shown.get("business") ?? ""} /> : shown.has("emoji-status") ? <EmojiStatusDemo /> : shown.has("emoji") ? <EmojiShot params={shown} /> : shown.has("lock") ? <PasscodeLockDemo /> : shown.has("link") ? <LinkDialogDemo /> : shown.has("menu") ? <MenuDemo /> : <Gallery />);
