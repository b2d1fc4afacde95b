import { installEmojiViews } from "../../emoji";
import { mountPage } from "../../layout/mountPage";
import { Home } from "./Home";

installEmojiViews();
mountPage(<Home />);
