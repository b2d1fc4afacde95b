// The allowed values of the appearance record and the fallback of each: read by the appearance
// settings, and filled into the pre-start script when the pages are built.
export const APPEARANCE_VALUES = {
  theme: { values: ["vault", "daylight", "auto"], fallback: "vault" },
  accent: { values: ["mint", "sky", "violet", "coral", "amber"], fallback: "mint" },
  text: { values: ["small", "default", "large", "larger"], fallback: "default" },
  lang: { values: ["en", "ar"], fallback: "en" },
} as const;
