import { useState } from "react";
import { translate } from "../i18n";
import { Button } from "./Button";
import { TextField, type TextFieldProps } from "./TextField";

export type PasswordFieldProps = Omit<TextFieldProps, "type" | "multiline" | "trailing">;

/** A password field with a button that shows or hides what is typed. */
export function PasswordField(props: PasswordFieldProps) {
  const [shown, setShown] = useState(false);
  return (
    <TextField
      {...props}
      type={shown ? "text" : "password"}
      trailing={
        <Button
          variant="ghost"
          size="sm"
          icon={shown ? "eyeOff" : "eye"}
          label={shown ? translate("Hide password") : translate("Show password")}
          onClick={() => setShown(!shown)}
        />
      }
    />
  );
}
