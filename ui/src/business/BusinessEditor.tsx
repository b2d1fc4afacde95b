import { useEffect, useRef, useState } from "react";
import { ApiError } from "../api/api-error";
import { textTable, translate } from "../i18n";
import { Button, Switch, TextField } from "../kit";
import { deleteBusinessCard, fetchOwnBusinessCard, saveBusinessCard } from "./business-api";
import { MAX_ADDRESS_CHARS, MAX_CARD_TEXT_CHARS, type BusinessPeriod } from "./card";
import { dayNames, WEEK_ORDER } from "./days";
import { BREAK_PERIOD, cardOfForm, FIRST_PERIOD, formOf, periodsOf, shortcutFilter, withDayPeriods, type CardForm } from "./editor-form";
import { MAX_QUICK_REPLIES, MAX_QUICK_REPLY_CHARS, MAX_SHORTCUT_CHARS, readQuickReplies, saveQuickReplies, type QuickReply } from "./quick-replies";
import "./business.css";

interface Row extends QuickReply {
  key: number;
}

/** A 24-hour "HH:MM" text, as stored and shown in every language (a time input would show the locale's clock). */
const TIME_INPUT = { inputMode: "numeric", maxLength: 5, placeholder: "HH:MM", pattern: "([01][0-9]|2[0-3]):[0-5][0-9]", dir: "ltr" } as const;

type Opening = { state: "reading" } | { state: "failed"; text: string } | { state: "ready" };
type Line = { tone: "status" | "alert"; text: string } | null;

const openingFailure = (failure: unknown) =>
  failure instanceof Error && failure.message !== "" ? failure.message : translate("Something went wrong. Try again.");
const saveFailure = (failure: unknown) => (failure instanceof ApiError ? failure.message : translate("Couldn’t save. Try again."));

const TEXT_LABELS = textTable({
  intro: "Intro (shown on an empty chat)",
  greeting: "Greeting (shown before someone’s first message)",
  away: "Away message (shown outside opening hours)",
});
const TEXT_FIELDS = ["intro", "greeting", "away"] as const;

/** The settings section "business": the own card and the quick replies. */
export function BusinessEditor() {
  const [opening, setOpening] = useState<Opening>({ state: "reading" });
  const [form, setForm] = useState<CardForm>(() => formOf(null));
  const [published, setPublished] = useState(false);
  const [rows, setRows] = useState<Row[]>([]);
  /** The stored replies could not be read: a save reads them again first and never writes over them. */
  const [repliesUnread, setRepliesUnread] = useState(false);
  const [busy, setBusy] = useState(false);
  const [line, setLine] = useState<Line>(null);
  const nextKey = useRef(0);
  const rowsOf = (replies: QuickReply[]) => replies.map((reply) => ({ ...reply, key: nextKey.current++ }));

  useEffect(() => {
    let live = true;
    fetchOwnBusinessCard().then(
      ({ card }) => {
        if (!live) return;
        setForm(formOf(card));
        setPublished(card !== null);
        setOpening({ state: "ready" });
      },
      (failure: unknown) => live && setOpening({ state: "failed", text: openingFailure(failure) }),
    );
    readQuickReplies().then(
      (replies) => live && setRows(rowsOf(replies)),
      () => live && setRepliesUnread(true),
    );
    return () => {
      live = false;
    };
  }, []);

  if (opening.state === "reading") return null;
  if (opening.state === "failed") {
    return (
      <p className="tw-business-line tw-business-line-alert" role="alert">
        {opening.text}
      </p>
    );
  }

  const names = dayNames();
  const setDay = (day: number, periods: Omit<BusinessPeriod, "day">[]) => setForm((shown) => ({ ...shown, hours: withDayPeriods(shown.hours, day, periods) }));
  const setField = (key: Exclude<keyof CardForm, "hours">, value: string) => setForm((shown) => ({ ...shown, [key]: value }));
  const setRow = (key: number, change: Partial<QuickReply>) => setRows((shown) => shown.map((row) => (row.key === key ? { ...row, ...change } : row)));

  async function run(action: () => Promise<string>) {
    setBusy(true);
    setLine(null);
    try {
      setLine({ tone: "status", text: await action() });
    } catch (failure) {
      setLine({ tone: "alert", text: saveFailure(failure) });
    } finally {
      setBusy(false);
    }
  }

  const publish = () =>
    run(async () => {
      setForm(formOf(await saveBusinessCard(cardOfForm(form))));
      setPublished(true);
      return translate("Published.");
    });

  const takeDown = () =>
    run(async () => {
      await deleteBusinessCard();
      setPublished(false);
      return translate("Taken down.");
    });

  const saveReplies = () =>
    run(async () => {
      let list: Row[] = rows;
      if (repliesUnread) {
        const stored = await readQuickReplies().catch(() => {
          throw new Error("the stored quick replies could not be read");
        });
        list = [...rowsOf(stored), ...rows];
        setRows(list);
        setRepliesUnread(false);
      }
      await saveQuickReplies(list.map(({ shortcut, text }) => ({ shortcut, text })));
      return translate("Quick replies saved.");
    });

  return (
    <div className="tw-business-editor">
      <section className="tw-business-section" aria-labelledby="tw-business-hours-title">
        <h3 id="tw-business-hours-title">{translate("Opening hours")}</h3>
        {WEEK_ORDER.map((day) => {
          const name = names[day]!;
          const periods = periodsOf(form.hours, day);
          const setPeriod = (index: number, change: Partial<Omit<BusinessPeriod, "day">>) =>
            setDay(day, periods.map((period, at) => (at === index ? { ...period, ...change } : period)));
          return (
            <div key={day} className="tw-business-editor-day">
              <div className="tw-business-editor-row">
                <span className="tw-business-day-name">{name}</span>
                <Switch
                  checked={periods.length > 0}
                  label={translate("Open on {day}", { day: name })}
                  onChange={(on) => setDay(day, on ? [FIRST_PERIOD] : [])}
                />
              </div>
              {periods.map((period, index) => (
                <div key={index} className="tw-business-period">
                  <TextField
                    {...TIME_INPUT}
                    label={translate("From")}
                    aria-label={translate("{day} opens", { day: name })}
                    value={period.open}
                    onChange={(event) => setPeriod(index, { open: event.target.value })}
                  />
                  <TextField
                    {...TIME_INPUT}
                    label={translate("To")}
                    aria-label={translate("{day} closes", { day: name })}
                    value={period.close}
                    onChange={(event) => setPeriod(index, { close: event.target.value })}
                  />
                  {periods.length > 1 && (
                    <Button
                      variant="ghost"
                      icon="close"
                      label={translate("Remove this period")}
                      onClick={() => setDay(day, periods.filter((_, at) => at !== index))}
                    />
                  )}
                  {periods.length === 1 && (
                    <Button variant="ghost" size="sm" icon="plus" onClick={() => setDay(day, [...periods, BREAK_PERIOD])}>
                      {translate("Add a break")}
                    </Button>
                  )}
                </div>
              ))}
            </div>
          );
        })}
        <TextField label={translate("Time zone")} value={form.timezone} onChange={(event) => setField("timezone", event.target.value)} dir="ltr" />
      </section>

      <section className="tw-business-section" aria-labelledby="tw-business-about-title">
        <h3 id="tw-business-about-title">{translate("About your business")}</h3>
        <TextField label={translate("Address")} dir="auto" maxLength={MAX_ADDRESS_CHARS} value={form.address} onChange={(event) => setField("address", event.target.value)} />
        {TEXT_FIELDS.map((key) => (
          <TextField
            key={key}
            multiline
            dir="auto"
            label={translate(TEXT_LABELS[key])}
            maxLength={MAX_CARD_TEXT_CHARS}
            value={form[key]}
            onChange={(event) => setField(key, event.target.value)}
          />
        ))}
        <div className="tw-business-actions">
          <Button variant="primary" disabled={busy} onClick={publish}>
            {published ? translate("Save") : translate("Publish")}
          </Button>
          {published && (
            <Button disabled={busy} onClick={takeDown}>
              {translate("Take down")}
            </Button>
          )}
        </div>
        <p className="tw-business-note">{translate("Everyone who opens a chat with you sees this card.")}</p>
      </section>

      <section className="tw-business-section" aria-labelledby="tw-business-replies-title">
        <h3 id="tw-business-replies-title">{translate("Quick replies")}</h3>
        <p className="tw-business-note">{translate("Type / in a chat to use one. Only you can read them.")}</p>
        {rows.map((row) => (
          <div key={row.key} className="tw-business-reply">
            <TextField
              label={translate("Shortcut")}
              prefix="/"
              maxLength={MAX_SHORTCUT_CHARS}
              value={row.shortcut}
              onChange={(event) => setRow(row.key, { shortcut: shortcutFilter(event.target.value) })}
            />
            <TextField
              multiline
              dir="auto"
              label={translate("Message")}
              maxLength={MAX_QUICK_REPLY_CHARS}
              value={row.text}
              onChange={(event) => setRow(row.key, { text: event.target.value })}
            />
            <Button
              variant="ghost"
              icon="trash"
              label={translate("Remove /{shortcut}", { shortcut: row.shortcut })}
              onClick={() => setRows((shown) => shown.filter((other) => other.key !== row.key))}
            />
          </div>
        ))}
        <div className="tw-business-actions">
          <Button
            icon="plus"
            disabled={rows.length >= MAX_QUICK_REPLIES}
            onClick={() => setRows((shown) => [...shown, ...rowsOf([{ shortcut: "", text: "" }])])}
          >
            {translate("Add quick reply")}
          </Button>
          <Button variant="primary" disabled={busy} onClick={saveReplies}>
            {translate("Save quick replies")}
          </Button>
        </div>
      </section>

      {line && (
        <p className={`tw-business-line tw-business-line-${line.tone}`} role={line.tone}>
          {line.text}
        </p>
      )}
    </div>
  );
}
