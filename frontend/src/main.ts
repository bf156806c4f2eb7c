import "./styles/base.css";
import { startApp } from "./start";
import { uiRegistry } from "./registry";

startApp(uiRegistry());
