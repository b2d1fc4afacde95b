import { useState } from "react";
import { textTable, translate } from "../i18n";
import { MessageBox, Switch } from "../kit";
import { SettingSelect } from "../settings/SettingSelect";
import { ACCENTS, applyAppearance, LANGUAGES, readAppearance, TEXT_SIZES, THEMES, type AppearanceSettings } from "./appearance";
import "./appearance.css";

const THEME_LABELS = textTable({ vault: "Dark", daylight: "Light", auto: "Automatic" });
const ACCENT_LABELS = textTable({ mint: "Mint", sky: "Sky", violet: "Violet", coral: "Coral", amber: "Amber" });
const TEXT_LABELS = textTable({ small: "Small", default: "Default", large: "Large", larger: "Larger" });
// Each language is named in itself.
const LANGUAGE_NAMES = { en: "English", ar: "العربية" } as const;

/** The settings section "appearance": theme, accent, text size, motion and language of this device. */
export function AppearancePane() {
  const [shown, setShown] = useState(readAppearance);
  const change = (update: Partial<AppearanceSettings>) => {
    applyAppearance(update);
    setShown(readAppearance());
  };

  return (
    <div className="tw-appearance">
      <section className="tw-settings-section" aria-label={translate("Theme")}>
        <h3 className="tw-settings-heading">{translate("Theme")}</h3>
        <SettingSelect
          label={translate("Theme")}
          value={shown.theme}
          options={THEMES}
          optionLabel={(theme) => translate(THEME_LABELS[theme])}
          onChange={(theme) => change({ theme })}
        />
        <div className="tw-appearance-row">
          <span>{translate("Accent colour")}</span>
          <div className="tw-appearance-swatches" role="radiogroup" aria-label={translate("Accent colour")}>
            {ACCENTS.map((accent) => (
              <label key={accent} className="tw-appearance-swatch" data-swatch={accent}>
                <input
                  type="radio"
                  name="tw-accent"
                  aria-label={translate(ACCENT_LABELS[accent])}
                  checked={shown.accent === accent}
                  onChange={() => change({ accent })}
                />
              </label>
            ))}
          </div>
        </div>
        <div className="tw-appearance-sample" aria-hidden="true">
          <MessageBox direction="in" time="9:41">
            {translate("Did the new colours work?")}
          </MessageBox>
          <MessageBox direction="out" time="9:42" status="read">
            {translate("They look great.")}
          </MessageBox>
        </div>
      </section>
      <section className="tw-settings-section" aria-label={translate("Text and motion")}>
        <h3 className="tw-settings-heading">{translate("Text and motion")}</h3>
        <SettingSelect
          label={translate("Text size")}
          value={shown.text}
          options={TEXT_SIZES}
          optionLabel={(text) => translate(TEXT_LABELS[text])}
          onChange={(text) => change({ text })}
        />
        <div className="tw-appearance-row">
          <span>{translate("Reduce animations")}</span>
          <Switch label={translate("Reduce animations")} checked={shown.reduceMotion} onChange={(reduceMotion) => change({ reduceMotion })} />
        </div>
      </section>
      <section className="tw-settings-section" aria-label={translate("Language")}>
        <h3 className="tw-settings-heading">{translate("Language")}</h3>
        <SettingSelect
          label={translate("Language")}
          value={shown.lang}
          options={LANGUAGES}
          optionLabel={(lang) => LANGUAGE_NAMES[lang]}
          onChange={(lang) => change({ lang })}
        />
      </section>
    </div>
  );
}
